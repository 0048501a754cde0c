#pragma once
// 単語リスト(&L) on the menu bar: reading a teacher's own list in (file
// dialog, preview, recordings), choosing a stored list as the lesson of the
// chosen mode, and removing one.

#include "lists/ListReader.h"
#include "lists/ListStore.h"
#include "frame/MenuAddition.h"

#include <QPointer>
#include <functional>

class Alerts;
class QMenu;
class QMenuBar;
class ListPreview;

class OwnLists final : public MenuAddition {
public:
    // appDir: the program's folder (MDA/ and the recording step beside it).
    OwnLists(LessonState &lesson, Alerts &alerts, QString appDir, ListStore store = ListStore());

    void addMenu(QMenuBar &bar, MenuHost &host) override;

    // 単語リストを読み込む…: asks for a file, then imports it.
    void chooseAndImport();
    // Reads, previews, records and stores the file; true when it was taken
    // in. The list then is the chosen lesson (not opened).
    bool importFile(const QString &path);
    // Makes the stored list the lesson of the chosen mode and opens it.
    bool startList(const QString &key);
    // 削除…: asks which list and whether to remove it.
    void chooseAndRemove();
    bool removeList(const QString &key);

    ListStore &store() { return store_; }

    // Seams for the tests: the file dialog, the preview (its result: accepted
    // and the title) and the choice of the list to remove.
    std::function<QString(QWidget *)> askForFile;
    std::function<std::optional<QString>(ListPreview &)> runPreview;
    std::function<std::optional<QString>(QWidget *, const std::vector<StoredList> &)> askWhichToRemove;
    // How many words are made at once.
    int parallelRecordings = 2;

private:
    void fillMenu();
    QWidget *window() const;
    // Makes the recordings with a progress dialog; the spellings left silent.
    QStringList record(const QString &key, const QStringList &spellings, bool &cancelled);

    LessonState &lesson_;
    Alerts &alerts_;
    QString appDir_;
    ListStore store_;
    MenuHost *host_ = nullptr;  // valid while menu_ is: the menu lives on the host's bar
    QPointer<QMenu> menu_;
};
