#pragma once
// The class's report drawn into a PDF (A4 landscape) as ClassReport lays it
// out: each class's table of best scores (the number of runs in a mode
// without scores), its average per lesson as a bar chart, and a page for each
// pupil to hand back. Japanese and names outside the BMP (𠮷) are drawn in
// faces that hold them, embedded in the file. The drawing runs on a thread of
// its own, which looks at a stop flag between pages; the file appears only
// once it is whole.

#include "record/ClassReport.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class QIODevice;

namespace ClassReportPdf {

enum class Outcome { Written, Stopped, Failed };

// Draws the whole report into device; progress(pages done, pages) after
// each page. Stopped as soon as stop is set, between two pages.
Outcome write(const ClassReport::Report &report, QIODevice &device, const std::atomic<bool> &stop,
              const std::function<void(int, int)> &progress = {});

// The page sizes the drawing uses, for the layout.
ClassReport::Metrics metrics();

}  // namespace ClassReportPdf

// Writes one report at a time on a thread of its own, telling by its
// signals, on the interface thread, the pages done and the end. The program
// can end while a report is written: stop asks the thread to stop after its
// page and waits for that a short while, then leaves the thread to end
// alone, telling nobody; nothing it wrote is left.
class ClassReportJob final : public QObject {
    Q_OBJECT

public:
    ClassReportJob() = default;
    ~ClassReportJob() override;

    bool busy() const;
    QString path() const { return path_; }
    // False, and nothing started, while another report is being written.
    bool start(ClassReport::Report report, const QString &path);
    // Stops the report being written (its file is not made, nothing is
    // told); waits at most waitMs for the page being drawn.
    void stop(int waitMs = 300);

    struct State;

signals:
    void progressed(int done, int pages);
    // error: why the file could not be written (Failed), in English.
    void ended(ClassReportPdf::Outcome outcome, const QString &path, const QString &error);

private:
    std::shared_ptr<State> state_;
    QString path_;
};
