#include "lists/ui/OwnLists.h"

#include "lists/ui/ListPreview.h"
#include "lists/ListImport.h"
#include "lists/ListsLog.h"
#include "frame/Alerts.h"
#include "frame/Captions.h"
#include "frame/Folders.h"

#include <QAction>
#include <QActionGroup>
#include <QFileDialog>
#include <QInputDialog>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>

namespace {

// The width a window needs for its title in a title bar, beside the bar's
// icon and buttons.
int fitsTitle(const QWidget &window)
{
    return window.fontMetrics().horizontalAdvance(window.windowTitle()) * 3 / 2 + 160;
}

// Closes a dialog of ours without its answer being taken: its handlers see a
// rejection and the import has ended already.
template <typename Dialog>
void closeDialog(QPointer<Dialog> &dialog)
{
    if (Dialog *open = dialog.data()) {
        dialog.clear();
        open->disconnect();
        open->close();
    }
}

}  // namespace

OwnLists::OwnLists(LessonState &lesson, Alerts &alerts, QString appDir, ListStore store, QObject *parent)
    : QObject(parent),
      lesson_(lesson),
      alerts_(alerts),
      appDir_(std::move(appDir)),
      importer_(std::move(store), appDir_, *this)
{
    connect(&importer_, &ListImporter::finished, this, &OwnLists::importFinished);
}

OwnLists::~OwnLists()
{
    endNow();
}

void OwnLists::addMenu(QMenuBar &bar, MenuHost &host)
{
    host_ = &host;
    menu_ = bar.addMenu(QStringLiteral("単語リスト(&L)"));
    menu_->setToolTipsVisible(true);
    // The stored lists are read each time the menu opens, so a list taken in
    // or removed elsewhere (wordmill-lesson) shows at once.
    connect(menu_, &QMenu::aboutToShow, menu_, [this] { fillMenu(); });
    fillMenu();
    // The dialogs are the menu window's: should it go while an import waits
    // on one of them, the import ends with it.
    if (QWidget *window = host.menuWindow())
        connect(window, &QObject::destroyed, this, [this] { importer_.interrupt(); });
}

QFileDialog *OwnLists::fileDialog() const
{
    return fileDialog_;
}

ListPreview *OwnLists::preview() const
{
    return preview_;
}

QProgressDialog *OwnLists::progress() const
{
    return progress_;
}

QInputDialog *OwnLists::removeChooser() const
{
    return removeChooser_;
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
    connect(import, &QAction::triggered, menu_, [this] { chooseAndImport(); });
    const std::vector<StoredList> lists = store().lists();
    if (!lists.empty()) {
        menu_->addSeparator();
        auto *group = new QActionGroup(menu_);
        for (const StoredList &list : lists) {
            QAction *action = menu_->addAction(QStringLiteral("%1 (%2)").arg(list.title).arg(list.wordCount));
            action->setCheckable(true);
            action->setChecked(lesson_.LessonKey == list.id);
            action->setActionGroup(group);
            // The record's lines for the chosen mode, as a lesson button
            // shows them, then where the list came from and when.
            QStringList tip{host_->lessonToolTip(list.id)};
            tip << QStringLiteral("%1、%2").arg(list.source, list.date.toString(QStringLiteral("yyyy/MM/dd")));
            tip.removeAll(QString());
            action->setToolTip(tip.join(QLatin1Char('\n')));
            const QString key = list.id;
            connect(action, &QAction::triggered, menu_, [this, key] { startList(key); });
        }
    }
    menu_->addSeparator();
    QAction *remove = menu_->addAction(QStringLiteral("削除…"));
    remove->setEnabled(!lists.empty());
    connect(remove, &QAction::triggered, menu_, [this] { chooseAndRemove(); });
}

void OwnLists::chooseAndImport()
{
    if ((fileDialog_ && fileDialog_->isVisible()) || importing())
        return;
    // The toolkit's own dialog, not the desktop's: it is a window of this
    // program, which closes with it whatever happens.
    auto *dialog = new QFileDialog(window(), QStringLiteral("単語リストを読み込む"), learnersFolder(),
                                   QStringLiteral("単語リスト (*.xlsx *.csv *.txt *.tsv *.xls);;すべてのファイル (*)"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    fileDialog_ = dialog;
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString &path) {
        if (!path.isEmpty())
            importFile(path);
    });
    dialog->open();
}

bool OwnLists::importFile(const QString &path)
{
    return importer_.start(path);
}

void OwnLists::chooseTitle(const ReadList &list, const QString &offered, int voicesToMake,
                           std::function<void(std::optional<QString>)> answer)
{
    const auto storedWords = [this](const QString &title) -> std::optional<std::vector<WordEntry>> {
        const std::optional<StoredList> stored = store().findByTitle(title);
        if (!stored)
            return std::nullopt;
        std::optional<std::vector<WordEntry>> words = store().words(stored->id);
        if (!words) {
            // Still replaced: the preview says so, naming no words.
            if (!unreadableLogged_.contains(stored->id)) {
                unreadableLogged_.insert(stored->id);
                qCWarning(lcLists) << "the stored list" << stored->id << "of the title" << title << "cannot be read";
            }
            return std::vector<WordEntry>();
        }
        return words;
    };
    auto *preview = new ListPreview(list, offered, voicesToMake, alerts_, window(), storedWords);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview_ = preview;
    replaceAgreed_.clear();
    connect(preview, &QDialog::finished, this, [this, preview, answer = std::move(answer)](int result) {
        const bool accepted = result == QDialog::Accepted;
        // 置き換えて取り込む answered the question of the same title already.
        if (accepted && preview->replaces())
            replaceAgreed_ = preview->title();
        answer(accepted ? std::optional<QString>(preview->title()) : std::nullopt);
    });
    preview->open();
}

void OwnLists::confirmClashes(const ReadList &list, std::function<void(bool)> answer)
{
    alerts_.ask(QStringLiteral("意味が同じ単語が %1 組あります。単語のテストでは意味しか出ないため、"
                               "どちらの単語か分からなくなります。\rこのまま取り込みますか？")
                    .arg(list.clashes.size()),
                std::move(answer));
}

void OwnLists::confirmReplace(const QString &title, std::function<void(bool)> answer)
{
    // The preview said the list of this title is replaced, and the learner
    // took it in all the same; only a list that came since is asked about.
    if (!replaceAgreed_.isEmpty() && title == replaceAgreed_) {
        answer(true);
        return;
    }
    alerts_.ask(QStringLiteral("「%1」という単語リストはもうあります。\r置き換えますか？").arg(title),
                std::move(answer));
}

void OwnLists::voicesProgress(int done, int total)
{
    if (!progress_) {
        auto *progress = new QProgressDialog(QStringLiteral("音声を作っています…"), QStringLiteral("キャンセル"), 0,
                                             total, window());
        setWindowCaption(progress, QStringLiteral("音声を作っています"));
        // Wide enough for its title beside a title bar's icon and buttons.
        progress->setMinimumWidth(std::max(360, fitsTitle(*progress)));
        progress->setWindowModality(Qt::WindowModal);
        progress->setAttribute(Qt::WA_DeleteOnClose);
        progress->setMinimumDuration(0);
        progress->setAutoClose(false);
        progress->setAutoReset(false);
        // キャンセル stops the steps at once, then asks whether to keep the
        // list with the words not made yet left silent.
        connect(progress, &QProgressDialog::canceled, this, [this] { importer_.cancelVoices(); });
        progress_ = progress;
        progress->open();
    }
    progress_->setMaximum(total);
    progress_->setLabelText(QStringLiteral("音声を作っています… %1 / %2 語").arg(done).arg(total));
    // Last: a modal progress dialog turns the event loop in setValue, where
    // キャンセル may close it.
    progress_->setValue(done);
}

void OwnLists::confirmKeepSilent(const QStringList &silent, std::function<void(bool)> answer)
{
    closeDialog(progress_);
    alerts_.ask(keepSilentQuestion(silent), std::move(answer));
}

void OwnLists::importFinished(const ImportResult &result)
{
    closeDialog(preview_);
    closeDialog(progress_);
    replaceAgreed_.clear();
    // The list taken in is the chosen lesson; the learner opens it from the
    // menu in the mode of their choice, as the message says.
    QStringList told;
    if (result.outcome == ImportResult::Outcome::Stored) {
        if (const auto words = store().words(result.key))
            takeLesson(lesson_, result.key, result.title, *words, {store().soundFolder(result.key)});
        told << listReadyMessage(result.title);
    }
    // The refusal, the problem, or the words left silent.
    if (result.outcome != ImportResult::Outcome::Interrupted) {
        if (const QString message = result.message(); !message.isEmpty())
            told << message;
    }
    if (!told.isEmpty())
        alerts_.tell(told.join(QStringLiteral("\r\r")));
    emit importEnded(result.outcome == ImportResult::Outcome::Stored);
}

bool OwnLists::startList(const QString &key)
{
    const auto list = store().find(key);
    const auto words = list ? store().words(key) : std::nullopt;
    if (!words) {
        alerts_.tell(QStringLiteral("この単語リストを読み込めません。\r削除してから読み込み直して下さい。"));
        return false;
    }
    if (!host_ || !menu_)
        return false;
    return host_->startLesson(key, list->title, *words, {store().soundFolder(key)});
}

void OwnLists::chooseAndRemove()
{
    const std::vector<StoredList> lists = store().lists();
    if (lists.empty() || (removeChooser_ && removeChooser_->isVisible()))
        return;
    QStringList titles;
    for (const StoredList &list : lists)
        titles << list.title;
    auto *chooser = new QInputDialog(window());
    setWindowCaption(chooser, QStringLiteral("単語リストの削除"));
    chooser->setLabelText(QStringLiteral("削除する単語リスト:"));
    chooser->setComboBoxItems(titles);
    chooser->setComboBoxEditable(false);
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    removeChooser_ = chooser;
    connect(chooser, &QInputDialog::textValueSelected, this, [this, lists](const QString &title) {
        const auto chosen =
            std::find_if(lists.cbegin(), lists.cend(), [&](const StoredList &list) { return list.title == title; });
        if (chosen == lists.cend() || !store().find(chosen->id))
            return;
        const QString key = chosen->id;
        alerts_.ask(QStringLiteral("単語リスト「%1」と、その音声を削除しますか？").arg(chosen->title),
                    [self = QPointer<OwnLists>(this), key](bool yes) {
                        if (self && yes)
                            self->removeList(key);
                    });
    });
    chooser->open();
}

bool OwnLists::removeList(const QString &key)
{
    if (!store().remove(key)) {
        alerts_.tell(QStringLiteral("単語リストを削除できません。"));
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

void OwnLists::endNow()
{
    importer_.interrupt();
    closeDialog(fileDialog_);
    closeDialog(preview_);
    closeDialog(progress_);
    closeDialog(removeChooser_);
}
