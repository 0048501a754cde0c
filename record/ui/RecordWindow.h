#pragma once
// The record window, opened by "記録(&R)" over the menu: every lesson's best
// and last score and number of runs in each mode, a chart of one lesson's
// scores over time, the weak words, and the buttons to practise them, to
// write the record out for a spreadsheet and to clear it.

#include "record/RecordStore.h"
#include "record/Summary.h"
#include "record/WeakWords.h"

#include <QDialog>
#include <memory>
#include <vector>

class MenuHost;
class QComboBox;
class QPushButton;
class QTableWidget;
class Recorder;

class RecordWindow final : public QDialog {
public:
    RecordWindow(Recorder &recorder, MenuHost &host, QWidget *parent);
    ~RecordWindow() override;

    QTableWidget *lessonTable = nullptr;
    QComboBox *lessonChoice = nullptr;
    QComboBox *modeChoice = nullptr;
    QWidget *chartView = nullptr;  // the chart, or a note where it cannot be shown
    QTableWidget *weakTable = nullptr;
    QPushButton *practiseButton = nullptr;
    QPushButton *exportButton = nullptr;
    QPushButton *clearButton = nullptr;
    QPushButton *closeButton = nullptr;

    // Whether the weak words are listed yet (they come once the window shows).
    bool weakWordsShown() const { return weakLoaded_; }
    // The chart's points as its accessible description reads them.
    QString chartDescription() const;

    // Handlers, public so tests can press them.
    void practise();
    void exportTo(const QString &runsFile, bool withAnswers);
    void exportRecord();
    void clearRecord();

private:
    void load();
    void fillLessonTable();
    void fillChart();
    // Lists the weak words, ranked here unless given.
    void fillWeakWords();
    void showWeakWords(std::vector<WeakWords::Ranked> ranked);
    // Lesson keys in the table's order: the 22 lessons, then any other key
    // with runs, by its title.
    std::vector<QString> lessonKeys() const;

    Recorder &recorder_;
    MenuHost &host_;
    std::unique_ptr<RecordStore> store_;
    std::vector<RunRow> runs_;
    Summaries summaries_;
    std::vector<WeakWords::Ranked> weak_;
    bool weakLoaded_ = false;
};
