#include "lists/ui/OwnLists.h"

#include "lists/ListImport.h"
#include "lists/ui/ListPreview.h"
#include "lists/WordRecorder.h"
#include "frame/Alerts.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QInputDialog>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QStandardPaths>

OwnLists::OwnLists(LessonState &lesson, Alerts &alerts, QString appDir, ListStore store)
    : lesson_(lesson), alerts_(alerts), appDir_(std::move(appDir)), store_(std::move(store))
{
    askForFile = [](QWidget *parent) {
        return QFileDialog::getOpenFileName(
            parent, QStringLiteral("単語リストを読み込む"),
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
            QStringLiteral("単語リスト (*.xlsx *.csv *.txt *.tsv *.xls);;すべてのファイル (*)"));
    };
    runPreview = [](ListPreview &preview) -> std::optional<QString> {
        if (preview.exec() != QDialog::Accepted)
            return std::nullopt;
        return preview.title();
    };
    askWhichToRemove = [](QWidget *parent, const std::vector<StoredList> &lists) -> std::optional<QString> {
        QStringList titles;
        for (const StoredList &list : lists)
            titles << list.title;
        bool ok = false;
        const QString title = QInputDialog::getItem(parent, QStringLiteral("単語リストの削除"),
                                                    QStringLiteral("削除する単語リスト:"), titles, 0, false, &ok);
        if (!ok)
            return std::nullopt;
        for (const StoredList &list : lists) {
            if (list.title == title)
                return list.key;
        }
        return std::nullopt;
    };
}

void OwnLists::addMenu(QMenuBar &bar, MenuHost &host)
{
    host_ = &host;
    menu_ = bar.addMenu(QStringLiteral("単語リスト(&L)"));
    // The stored lists are read each time the menu opens, so a list taken in
    // or removed elsewhere (wordmill-lesson) shows at once.
    QObject::connect(menu_, &QMenu::aboutToShow, menu_, [this] { fillMenu(); });
    fillMenu();
}

QWidget *OwnLists::window() const
{
    return host_ && menu_ ? host_->menuWindow() : nullptr;
}

void OwnLists::fillMenu()
{
    if (!menu_)
        return;
    menu_->clear();
    QAction *import = menu_->addAction(QStringLiteral("単語リストを読み込む…"));
    QObject::connect(import, &QAction::triggered, menu_, [this] { chooseAndImport(); });
    const std::vector<StoredList> lists = store_.lists();
    if (!lists.empty()) {
        menu_->addSeparator();
        auto *group = new QActionGroup(menu_);
        for (const StoredList &list : lists) {
            QAction *action = menu_->addAction(QStringLiteral("%1 (%2)").arg(list.title).arg(list.wordCount));
            action->setCheckable(true);
            action->setChecked(lesson_.LessonKey == list.key);
            action->setActionGroup(group);
            action->setToolTip(QStringLiteral("%1、%2").arg(list.source, list.date.toString(QStringLiteral("yyyy/MM/dd"))));
            const QString key = list.key;
            QObject::connect(action, &QAction::triggered, menu_, [this, key] { startList(key); });
        }
    }
    menu_->addSeparator();
    QAction *remove = menu_->addAction(QStringLiteral("削除…"));
    remove->setEnabled(!lists.empty());
    QObject::connect(remove, &QAction::triggered, menu_, [this] { chooseAndRemove(); });
}

void OwnLists::chooseAndImport()
{
    const QString path = askForFile(window());
    if (!path.isEmpty())
        importFile(path);
}

bool OwnLists::importFile(const QString &path)
{
    const ReadList list = readListFile(path, appDir_);
    if (list.refused()) {
        alerts_.message(refusalMessage(list));
        return false;
    }
    const QString soundDir = QDir(appDir_).filePath(QStringLiteral("MDA")) + QLatin1Char('/');
    const QStringList toRecord = spellingsToRecord(list.words, soundDir);
    ListPreview preview(list, titleFromFileName(list.fileName), static_cast<int>(toRecord.size()), alerts_, window());
    const std::optional<QString> title = runPreview(preview);
    if (!title)
        return false;
    if (!list.clashes.empty()
        && !alerts_.question(QStringLiteral("意味が同じ単語が %1 組あります。単語のテストでは意味しか出ないため、"
                                            "どちらの単語か分からなくなります。\rこのまま取り込みますか？")
                                 .arg(list.clashes.size())))
        return false;
    if (const auto existing = store_.findByTitle(*title);
        existing
        && !alerts_.question(QStringLiteral("「%1」という単語リストはもうあります。\r置き換えますか？").arg(*title)))
        return false;

    const QString key = store_.reserveKey();
    if (key.isEmpty()) {
        alerts_.message(QStringLiteral("単語リストを保存するフォルダーを作れません。\r%1").arg(store_.folder()));
        return false;
    }
    bool cancelled = false;
    const QStringList missing = toRecord.isEmpty() ? QStringList() : WordRecorder::missingPackages();
    const QStringList silent = missing.isEmpty() ? record(key, toRecord, cancelled) : toRecord;
    QString error;
    if (!store_.store(key, *title, list.fileName, list.words, &error)) {
        store_.release(key);
        alerts_.message(error);
        return false;
    }
    if (const QString message = silentWordsMessage(silent, missing, cancelled); !message.isEmpty())
        alerts_.message(message);
    // The list taken in is the chosen lesson; the learner opens it from the
    // menu in the mode of their choice.
    if (const auto words = store_.words(key))
        takeLesson(lesson_, key, *title, *words, {store_.soundFolder(key)});
    return true;
}

QStringList OwnLists::record(const QString &key, const QStringList &spellings, bool &cancelled)
{
    if (spellings.isEmpty())
        return {};
    WordRecorder recorder(WordRecorder::findScript(appDir_), store_.soundFolder(key), parallelRecordings);
    QProgressDialog progress(QStringLiteral("音声を作っています…"), QStringLiteral("キャンセル"), 0,
                             static_cast<int>(spellings.size()), window());
    progress.setWindowTitle(QStringLiteral("音声を作っています"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setLabelText(QStringLiteral("音声を作っています… 0 / %1 語").arg(spellings.size()));
    QObject::connect(&recorder, &WordRecorder::progress, &progress, [&progress](int done, int total) {
        progress.setValue(done);
        progress.setLabelText(QStringLiteral("音声を作っています… %1 / %2 語").arg(done).arg(total));
    });
    QObject::connect(&progress, &QProgressDialog::canceled, &recorder, &WordRecorder::cancel);
    QEventLoop loop;
    QObject::connect(&recorder, &WordRecorder::finished, &loop, &QEventLoop::quit);
    progress.show();
    recorder.start(spellings);
    if (recorder.done() < recorder.total() || recorder.total() == 0)
        loop.exec();
    cancelled = recorder.cancelled();
    return recorder.failed();
}

bool OwnLists::startList(const QString &key)
{
    const auto list = store_.find(key);
    const auto words = list ? store_.words(key) : std::nullopt;
    if (!words) {
        alerts_.message(QStringLiteral("この単語リストを読み込めません。\r削除してから読み込み直して下さい。"));
        return false;
    }
    if (!host_ || !menu_)
        return false;
    return host_->startLesson(key, list->title, *words, {store_.soundFolder(key)});
}

void OwnLists::chooseAndRemove()
{
    const std::vector<StoredList> lists = store_.lists();
    if (lists.empty())
        return;
    const auto key = askWhichToRemove(window(), lists);
    if (!key)
        return;
    const auto list = store_.find(*key);
    if (!list)
        return;
    if (!alerts_.question(QStringLiteral("単語リスト「%1」と、その音声を削除しますか？").arg(list->title)))
        return;
    removeList(*key);
}

bool OwnLists::removeList(const QString &key)
{
    if (!store_.remove(key)) {
        alerts_.message(QStringLiteral("単語リストを削除できません。"));
        return false;
    }
    if (lesson_.LessonKey == key) {
        // The removed list was the chosen lesson: nothing is chosen now.
        lesson_.LessonKey.clear();
        lesson_.LessonTitle.clear();
        lesson_.WordCount = 0;
        lesson_.ListSoundDirs.clear();
    }
    return true;
}
