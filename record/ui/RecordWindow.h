#pragma once
// The record window, opened by "記録(&R)" over the menu: every lesson's best
// and last score and number of runs in each mode (the lessons studied first,
// the others only when asked for), a chart of one lesson's scores over time
// (opened on the latest run's lesson and mode), the weak words, and the
// buttons to practise them in a mode of the learner's choice, to write the
// record out for a spreadsheet and to clear it. Every number reads in
// half-width digits, and the tables wrap their long texts rather than cut
// a column off. A record that
// cannot be written says so on a line of its own, with the reason. Nothing
// here waits in an event loop of its own: the export's file dialog and every
// step after it continue on signals, so the window closes cleanly whenever
// it is closed, rejected or its menu window goes.

#include "record/RecordStore.h"
#include "record/Summary.h"
#include "record/WeakWords.h"
#include "record/ui/ScoreChart.h"
#include "core/Navigator.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class Alerts;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QLabel;
class QPushButton;
class QTableWidget;
class RunKeeper;
class SchoolServer;

class RecordWindow final : public QDialog {
public:
    // Opens the lesson of the weak words given in the mode (a ModeCode);
    // called after the window closed.
    using Practise = std::function<void(const std::vector<WeakWords::Ranked> &, int mode)>;

    // programDir holds the modules/ folder with the chart; practiseMode: the
    // mode 苦手な単語で練習 offers first (the one chosen on the menu).
    // learnerId: whose record it shows, the chosen learner's unless given;
    // another learner's (the teacher's look at a pupil) is shown without
    // 苦手な単語で練習 and 記録を消す.
    RecordWindow(RunKeeper &keeper, Alerts &alerts, const QString &programDir, Practise practise, QWidget *parent,
                 int practiseMode = ModeCode::Practice, const std::optional<QString> &learnerId = std::nullopt);
    ~RecordWindow() override;

    // Why the record cannot be written or read, hidden while all is well.
    QLabel *problemLine = nullptr;
    // What waits for the school's server and why, shown once showServer()
    // is given one.
    QLabel *serverLine = nullptr;
    // 今までに学習したレッスンだけ: the lessons never studied stay out of the table.
    QCheckBox *studiedOnly = nullptr;
    QTableWidget *lessonTable = nullptr;
    QLabel *nothingStudied = nullptr;  // in place of an empty table
    QComboBox *lessonChoice = nullptr;
    QComboBox *modeChoice = nullptr;
    QWidget *chartView = nullptr;  // the chart, or a note where it cannot be shown
    QTableWidget *weakTable = nullptr;
    QPushButton *practiseButton = nullptr;
    QComboBox *practiseModeChoice = nullptr;  // the mode 苦手な単語で練習 opens
    QPushButton *exportButton = nullptr;
    QPushButton *clearButton = nullptr;
    QPushButton *closeButton = nullptr;

    // Shows, and follows, what the sender to the school's server says; the
    // server outlives the window.
    void showServer(SchoolServer &server);

    // Whether the weak words are listed yet (they come once the window shows).
    bool weakWordsShown() const { return weakLoaded_; }
    // The chart's points as its accessible description reads them.
    QString chartDescription() const;
    // What the chart was last given to show.
    const ScoreChartData &chartData() const { return chartData_; }

    // The export's file dialog while it is open.
    QFileDialog *exportDialog() const;

    // Handlers, public so tests can press them.
    void practise();
    // Writes the runs (and the answers beside them, "_答え"), then tells the
    // learner, without waiting, where each file went and how many rows it
    // holds; false, with the learner told which files, when any could not be
    // written.
    bool exportTo(const QString &runsFile, bool withAnswers);
    // Opens the file dialog; the export follows once a file is chosen.
    void exportRecord();
    // Asks, then clears the record on the writer's thread; the window shows
    // the empty record once that is done.
    void clearRecord();

private:
    void load();
    void exportChosen(QString file);
    void showProblem();
    void fillLessonTable();
    void fillChart();
    // Lists the weak words, ranked here unless given.
    void fillWeakWords();
    void showWeakWords(std::vector<WeakWords::Ranked> ranked);
    // Lesson keys in the table's order: the lessons studied (the 22 in the
    // menu's order, then any other key with runs, by its title), then, when
    // withUnstudied, the lessons never studied.
    std::vector<QString> lessonKeys(bool withUnstudied) const;
    // The name a key shows in this window.
    QString shownName(const QString &key) const;

    // The learner whose record this is.
    QString learner() const;

    RunKeeper &keeper_;
    Alerts &alerts_;
    Practise practise_;
    std::optional<QString> learner_;
    std::unique_ptr<RecordStore> store_;
    QString readProblem_;  // why the window's own connection could not read the record
    QPointer<QFileDialog> exportDialog_;
    std::vector<RunRow> runs_;
    Summaries summaries_;
    std::map<QString, QString> titles_;  // the latest recorded title of each key
    ScoreChartData chartData_;
    std::vector<WeakWords::Ranked> weak_;
    bool weakLoaded_ = false;
};
