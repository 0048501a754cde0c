#pragma once
// 単語リスト(&L) on the menu bar: reading a teacher's own list in (file
// dialog, preview, questions, the progress of its spoken words), choosing a
// stored list as the lesson of the chosen mode, and removing one. Every
// dialog lives on the heap, is opened with open() and goes on through its
// signals; the import itself is lists/ListImporter's.

#include "lists/ListImporter.h"
#include "lists/ListReader.h"
#include "lists/ListStore.h"
#include "frame/MenuAddition.h"

#include <QObject>
#include <QPointer>
#include <QSet>

class Alerts;
class QFileDialog;
class QInputDialog;
class QMenu;
class QMenuBar;
class QProgressDialog;
class ListPreview;

class OwnLists final : public QObject, public MenuAddition, private ImportFront {
    Q_OBJECT
public:
    // appDir: the program's folder (MDA/ and the per-word step beside it).
    OwnLists(LessonState &lesson, Alerts &alerts, QString appDir, ListStore store = ListStore(),
             QObject *parent = nullptr);
    ~OwnLists() override;

    void addMenu(QMenuBar &bar, MenuHost &host) override;
    // The program is ending: an import under way stops, leaving nothing
    // stored and nothing behind, and every dialog of the lists closes.
    void endNow() override;

    // 単語リストを読み込む…: opens the file dialog; a file chosen is imported.
    void chooseAndImport();
    // Reads the file and opens its preview; the questions, the spoken words
    // and the store follow, and importEnded() at the end. False when an
    // import is under way already. A list taken in is the chosen lesson
    // (not opened).
    bool importFile(const QString &path);
    // Makes the stored list the lesson of the chosen mode and opens it.
    bool startList(const QString &key);
    // 削除…: opens the choice of the list; a list chosen is removed after a
    // question.
    void chooseAndRemove();
    bool removeList(const QString &key);

    bool importing() const { return importer_.running(); }
    // An import runs, or a step making a spoken word is still being stopped.
    bool busy() const { return importer_.running() || importer_.stepsRunning(); }

    ListStore &store() { return importer_.store(); }

    // The per-word step (say_word.sh beside the program unless set) and how
    // many words are made at once.
    void setVoiceScript(const QString &script) { importer_.setVoiceScript(script); }
    void setParallelVoices(int parallel) { importer_.setParallelVoices(parallel); }

    // The dialogs now open, if any.
    QFileDialog *fileDialog() const;
    ListPreview *preview() const;
    QProgressDialog *progress() const;
    QInputDialog *removeChooser() const;

signals:
    // An import ended; taken: the list was stored.
    void importEnded(bool taken);

private:
    // ImportFront: the preview, the questions, the progress.
    void chooseTitle(const ReadList &list, const QString &offered, int voicesToMake,
                     std::function<void(std::optional<QString>)> answer) override;
    void confirmClashes(const ReadList &list, std::function<void(bool)> answer) override;
    void confirmReplace(const QString &title, std::function<void(bool)> answer) override;
    void voicesProgress(int done, int total) override;
    void confirmKeepSilent(const QStringList &silent, std::function<void(bool)> answer) override;

    void importFinished(const ImportResult &result);
    void fillMenu();
    QWidget *window() const;

    LessonState &lesson_;
    Alerts &alerts_;
    QString appDir_;
    ListImporter importer_;
    MenuHost *host_ = nullptr;  // valid while menu_ is: the menu lives on the host's bar
    QPointer<QMenu> menu_;
    QPointer<QFileDialog> fileDialog_;
    QPointer<ListPreview> preview_;
    QPointer<QProgressDialog> progress_;
    QPointer<QInputDialog> removeChooser_;
    // The title the preview said is replaced, taken in all the same.
    QString replaceAgreed_;
    // Stored lists found unreadable while previewing, each logged once.
    QSet<QString> unreadableLogged_;
};
