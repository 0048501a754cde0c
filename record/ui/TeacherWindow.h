#pragma once
// The teacher's window, opened by 先生(&T) once the teacher's password was
// right. The class and mode chosen at the top; its tabs: the class overview
// (learners × lessons, who has not practised since a day, sortable; a
// double click opens that learner's own record) and the class's weak words.
// From its menus and buttons: reading a roster (refusals with their rows, or
// the preview and 読み込む), removing a learner or graduates (the class CSV
// offered first, then a question naming how many learners and runs go),
// clearing the class's records, giving the default learner's records to a
// roster learner, the class CSV and the PDF report. Every read and write of
// the record runs on the keeper's writer thread; nothing here waits in an
// event loop of its own: dialogs are opened with open() and every step goes
// on from their signals.

#include "record/ClassRecord.h"
#include "record/RosterMatch.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Alerts;
class ClassOverviewModel;
class ClassReportJob;
class QAction;
class QComboBox;
class QDateEdit;
class QFileDialog;
class QLabel;
class QMessageBox;
class QPushButton;
class QSortFilterProxyModel;
class QTabWidget;
class QTableView;
class QTableWidget;
class RecordMenu;
class RosterDialog;
class GraduatesDialog;
class RunKeeper;
class TeacherLink;

class TeacherWindow final : public QDialog {
public:
    // The keeper, the record menu (a learner's own record window), the
    // alerts and the report job outlive the window; programDir holds the
    // modules/ folder a workbook or a zip roster is read with.
    TeacherWindow(RunKeeper &keeper, RecordMenu &recordMenu, Alerts &alerts, ClassReportJob &reports,
                  QString programDir, QWidget *parent);
    ~TeacherWindow() override;

    // At a school with a server: the teacher's session, signed in, kept
    // while the window is open. Learners removed go from the server first,
    // and a roster read goes to it; the line under the title says who is
    // signed in.
    void setServerLink(std::unique_ptr<TeacherLink> link);
    TeacherLink *serverLink() const { return link_.get(); }
    QLabel *serverLine = nullptr;

    QLabel *problemLine = nullptr;  // why the record could not be read or changed
    QComboBox *classChoice = nullptr;
    QComboBox *modeChoice = nullptr;
    QDateEdit *sinceDate = nullptr;  // who has not practised since this day
    QTabWidget *tabs = nullptr;
    QTableView *overviewTable = nullptr;
    QLabel *overviewNote = nullptr;  // in place of lessons when the class has none in the mode
    QLabel *notPractisedLine = nullptr;
    QTableWidget *weakTable = nullptr;
    QLabel *weakNote = nullptr;
    QPushButton *csvButton = nullptr;
    QPushButton *pdfButton = nullptr;
    QLabel *pdfProgress = nullptr;
    QPushButton *closeButton = nullptr;
    QAction *readRosterAction = nullptr;
    QAction *readRosterFolderAction = nullptr;
    QAction *showLearnerAction = nullptr;
    QAction *removeLearnerAction = nullptr;
    QAction *removeGraduatesAction = nullptr;
    QAction *giveRecordsAction = nullptr;
    QAction *clearClassAction = nullptr;

    ClassOverviewModel *overviewModel() const { return model_; }
    QSortFilterProxyModel *sortedOverview() const { return sorted_; }
    const std::vector<Learner> &learners() const { return learners_; }
    ClassGroup chosenGroup() const;
    // The learners shown in the overview, in its order.
    std::vector<Learner> shownLearners() const;
    // Whether the overview shows the chosen class (its read has come back).
    bool overviewShown() const { return overviewShown_; }
    bool weakWordsShown() const { return weakShown_; }
    // The step waiting for an answer, while it is open.
    QFileDialog *fileDialog() const;
    RosterDialog *rosterDialog() const;
    GraduatesDialog *graduatesDialog() const;
    QMessageBox *csvOffer() const;

    // Chooses the class shown, by its group; false when it is not offered.
    bool chooseGroup(const ClassGroup &group);
    // The learner of the overview's current row, if any.
    std::optional<Learner> chosenLearner() const;
    bool chooseLearner(const QString &learnerId);

    // The steps, public so that tests can take them without the file dialog.
    void chooseRosterFile(bool folder);
    void readRosterFile(const QString &path);
    void openLearnerRecord(const QString &learnerId);
    void removeChosenLearner();
    void removeGraduates();
    // Offers the CSV of the learners, then asks, then removes them with
    // their record. what names them in the offer (the classes of graduates).
    void removeLearners(std::vector<Learner> learners, const QString &what = {});
    void clearClass();
    void giveDefaultRecords();
    void exportCsv();
    // Writes the class CSV (and with answers every answer, beside it as
    // "…_答え.csv") for the learners given, then calls then(true) once
    // written and told, then(false) when it could not be.
    void exportCsvTo(const QString &file, bool withAnswers, const std::vector<Learner> &learners,
                     std::function<void(bool)> then = {});
    void writePdf();
    void writePdfTo(const QString &file);

    // Reads the learners, then the class chosen, again.
    void reload();

private:
    // Does step on the server, then, once the server has answered with the
    // signal given, then(); a failure is told and nothing more is done.
    template <typename Signal>
    void onServer(const std::function<void(TeacherLink &)> &step, Signal answered, const QString &failure,
                  std::function<void()> then);
    // The chosen group as the teacher's session brings it (a TeacherLink
    // group); none for the learners no longer in the roster, whom the
    // server's roster does not hold.
    std::optional<QString> serverGroup() const;
    // Whether the chosen group's runs, or answers, are still to come from
    // the server.
    bool runsAway() const;
    bool answersAway() const;
    void showServerState();
    void loadLearners();
    void fillClassChoice();
    void loadOverview();
    void loadWeakWords();
    void showOverview();
    void showNotPractised();
    void showProblem(const QString &text);
    void saveDialog(const QString &title, const QString &name, const QString &filter, const QString &suffix,
                    std::function<void(QString)> chosen);
    void offerCsv(const std::vector<Learner> &learners, const QString &what, std::function<void()> then);
    // After learners went or their records changed: the keeper's learner
    // and summaries follow, the windows that show learners are told.
    void recordChanged(const QStringList &learnerIds, bool learnersGone);
    bool notOpen();

    RunKeeper &keeper_;
    RecordMenu &recordMenu_;
    Alerts &alerts_;
    ClassReportJob &reports_;
    QString programDir_;
    ClassOverviewModel *model_ = nullptr;
    QSortFilterProxyModel *sorted_ = nullptr;
    std::vector<Learner> learners_;
    std::vector<ClassGroup> groups_;
    std::vector<Learner> shown_;  // the learners whose overview was asked for
    int overviewRequest_ = 0;
    int weakRequest_ = 0;
    bool overviewShown_ = false;
    bool weakShown_ = false;
    QPointer<QFileDialog> fileDialog_;
    QPointer<RosterDialog> rosterDialog_;
    QPointer<GraduatesDialog> graduatesDialog_;
    QPointer<QMessageBox> csvOffer_;
    std::unique_ptr<TeacherLink> link_;
};
