/*
 * Runs one import at a time as a chain of stages. start reads the file and asks for a title;
 * titleChosen checks it and may ask about clashes; askReplace may ask about a list of the same
 * title. reserveAndVoice reserves a slot and starts a VoiceMaker, voicesDone may ask whether to
 * keep silent words, and storeList writes the list. Each answer from the front comes back through
 * guarded, which drops it once the import has ended. Every path finishes in end, which releases an
 * unused slot, bumps generation_ and emits the result.
 */
#include "lists/ListImporter.h"

#include "lists/ListImport.h"
#include "lists/ListsLog.h"
#include "lists/VoiceMaker.h"

#include <QDir>
#include <QPointer>

#include <algorithm>

QString ImportResult::message() const
{
    // Declined and Interrupted say nothing; a stored list says something only when words were left
    // silent.
    switch (outcome) {
    case Outcome::Refused:
        return refusalMessage(list);
    case Outcome::BadTitle:
    case Outcome::Failed:
        return problem.japanese;
    case Outcome::Stored:
        return silentWordsMessage(silent, missingPackages, voicesCancelled);
    case Outcome::Declined:
    case Outcome::Interrupted:
        break;
    }
    return {};
}

ListImporter::ListImporter(ListStore store, QString programDir, ImportFront &front, QObject *parent)
    : QObject(parent),
      store_(std::move(store)),
      programDir_(std::move(programDir)),
      front_(front)
{}

ListImporter::~ListImporter()
{
    if (running())
        interrupt();
    // Every maker still stopping its steps is deleted now, which kills them;
    // then nothing more can appear in a folder released before.
    const QList<VoiceMaker *> makers = findChildren<VoiceMaker *>(Qt::FindDirectChildrenOnly);
    for (VoiceMaker *maker : makers)
        delete maker;
    for (const QString &key : std::as_const(releasing_))
        store_.release(key);
}

bool ListImporter::stepsRunning() const
{
    const QList<VoiceMaker *> makers = findChildren<VoiceMaker *>(Qt::FindDirectChildrenOnly);
    return std::any_of(makers.cbegin(), makers.cend(), [](const VoiceMaker *maker) { return !maker->idle(); });
}

std::function<void()> ListImporter::guarded(std::function<void()> step)
{
    // Captures the generation at the time the step is made. end bumps generation_, so an answer
    // that arrives after its import ended, or after the importer is gone (the QPointer), does
    // nothing.
    return [self = QPointer<ListImporter>(this), generation = generation_, step = std::move(step)] {
        if (self && self->running() && self->generation_ == generation)
            step();
    };
}

std::function<void(bool)> ListImporter::goOnIfYes(void (ListImporter::*next)())
{
    // The answer is stored first and the guarded step run after it, so the guard's generation is
    // the one from when the question was asked, not when it was answered.
    auto yes = std::make_shared<bool>(false);
    const auto answered = guarded([this, yes, next] {
        if (*yes)
            (this->*next)();
        else
            end(ImportResult::Outcome::Declined);
    });
    return [yes, answered](bool answer) {
        *yes = answer;
        answered();
    };
}

bool ListImporter::start(const QString &path)
{
    if (running())
        return false;
    ++generation_;
    stage_ = Stage::Asking;
    result_ = ImportResult{};
    result_.list = readListFile(path, programDir_);
    front_.listRead(result_.list);
    // A refused file ends at once, so finished() is emitted before start returns true.
    if (result_.list.refused()) {
        const ListRemark &first = result_.list.problems.front();
        qCInfo(lcLists) << "list" << path << "refused:" << result_.list.problems.size() << "problem(s), the first"
                        << (first.row > 0 ? QStringLiteral("row %1: %2").arg(first.row).arg(first.english)
                                          : first.english);
        end(ImportResult::Outcome::Refused);
        return true;
    }
    const QString soundDir = QDir(programDir_).filePath(QStringLiteral("MDA")) + QLatin1Char('/');
    result_.toMake = spellingsToVoice(result_.list.words, soundDir);
    // The title travels through a shared optional, as goOnIfYes passes its bool, so the guarded
    // step can read it.
    auto answered = std::make_shared<std::optional<QString>>();
    const auto next = guarded([this, answered] { titleChosen(*answered); });
    front_.chooseTitle(result_.list, offeredTitle(result_.list), static_cast<int>(result_.toMake.size()),
                       [answered, next](std::optional<QString> title) {
                           *answered = std::move(title);
                           next();
                       });
    return true;
}

void ListImporter::titleChosen(const std::optional<QString> &title)
{
    if (!title) {
        end(ImportResult::Outcome::Declined);
        return;
    }
    if (const auto problem = titleProblem(*title)) {
        result_.problem = *problem;
        end(ImportResult::Outcome::BadTitle);
        return;
    }
    // Kept with blanks simplified, as titleProblem checked it.
    result_.title = title->simplified();
    if (result_.list.clashes.empty()) {
        askReplace();
        return;
    }
    front_.confirmClashes(result_.list, goOnIfYes(&ListImporter::askReplace));
}

void ListImporter::askReplace()
{
    if (!store_.findByTitle(result_.title)) {
        reserveAndVoice();
        return;
    }
    front_.confirmReplace(result_.title, goOnIfYes(&ListImporter::reserveAndVoice));
}

void ListImporter::reserveAndVoice()
{
    slot_ = store_.reserveSlot();
    // An empty slot name means the store could not reserve one.
    if (slot_.name.isEmpty()) {
        result_.problem =
            ListRemark{0, QStringLiteral("単語リストを保存するフォルダーを作れません。\r%1").arg(store_.folder()),
                       QStringLiteral("%1: cannot be written").arg(store_.folder())};
        end(ImportResult::Outcome::Failed);
        return;
    }
    // The tools are looked for only when some word needs a voice. If they are missing, every word
    // in toMake counts as silent and no maker runs; with nothing to make, voicesDone follows at
    // once as well.
    result_.missingPackages = result_.toMake.isEmpty() ? QStringList() : VoiceMaker::missingPackages();
    if (!result_.missingPackages.isEmpty() || result_.toMake.isEmpty()) {
        if (!result_.missingPackages.isEmpty())
            qCWarning(lcLists).noquote() << "the voice tools are missing ("
                                                + result_.missingPackages.join(QStringLiteral(", "))
                                                + QStringLiteral("):")
                                         << result_.toMake.size() << "new word(s) stay silent";
        result_.silent = result_.toMake;
        voicesDone();
        return;
    }
    stage_ = Stage::Voicing;
    const QString script = voiceScript_.isEmpty() ? VoiceMaker::findScript(programDir_) : voiceScript_;
    auto *maker = new VoiceMaker(script, store_.slotFolder(slot_.name), parallelVoices_, this);
    maker_ = maker;
    // A maker left over from an earlier import can keep running while it stops; comparing with
    // maker_ keeps its progress and its end out of the current import.
    connect(maker, &VoiceMaker::progress, this, [this, maker](int done, int total) {
        if (maker == maker_)
            front_.voicesProgress(done, total);
    });
    connect(maker, &VoiceMaker::finished, this, [this, maker] {
        if (maker == maker_ && stage_ == Stage::Voicing)
            voicesDone();
    });
    // A maker goes once its last step has ended, also after its import.
    connect(maker, &VoiceMaker::stopped, maker, &QObject::deleteLater);
    front_.voicesProgress(0, static_cast<int>(result_.toMake.size()));
    maker->start(result_.toMake);
}

void ListImporter::cancelVoices()
{
    if (stage_ == Stage::Voicing && maker_)
        maker_->cancel();
}

void ListImporter::voicesDone()
{
    if (maker_) {
        result_.silent = maker_->failed();
        result_.voicesCancelled = maker_->cancelled();
    }
    // Stopped by the learner: the list is kept only if they still want it
    // with those words silent.
    if (result_.voicesCancelled && !result_.silent.isEmpty()) {
        stage_ = Stage::Asking;
        front_.confirmKeepSilent(result_.silent, goOnIfYes(&ListImporter::storeList));
        return;
    }
    storeList();
}

void ListImporter::storeList()
{
    stage_ = Stage::Storing;
    ListRemark failure;
    const auto stored = store_.store(slot_.name, result_.title, result_.list.fileName, result_.list.words, &failure);
    if (!stored) {
        result_.problem = ListRemark{0, failure.japanese,
                                     QStringLiteral("%1: cannot be stored: %2").arg(store_.folder(), failure.english)};
        end(ImportResult::Outcome::Failed);
        return;
    }
    result_.key = stored->id;
    result_.slot = stored->slot;
    end(ImportResult::Outcome::Stored);
}

void ListImporter::releaseSlot()
{
    const QString slot = slot_.name;
    // The lock goes first: the folder is removed with nothing of ours in it.
    slot_ = ReservedSlot{};
    if (slot.isEmpty())
        return;
    if (VoiceMaker *maker = maker_; maker && !maker->idle()) {
        // What a step writes while it is being stopped goes with the folder.
        releasing_ << slot;
        connect(maker, &VoiceMaker::stopped, this, [this, slot] {
            store_.release(slot);
            releasing_.removeAll(slot);
        });
        maker_ = nullptr;
        maker->cancel();
    }
    // Released now and, for a busy maker, again once it has stopped, so files written in the
    // meantime go too.
    store_.release(slot);
}

void ListImporter::interrupt()
{
    if (running())
        end(ImportResult::Outcome::Interrupted);
}

void ListImporter::end(ImportResult::Outcome outcome)
{
    // A list not stored leaves nothing; a stored one lets its slot's lock go.
    if (outcome == ImportResult::Outcome::Stored)
        slot_ = ReservedSlot{};
    else
        releaseSlot();
    maker_ = nullptr;
    stage_ = Stage::Idle;
    ++generation_;
    result_.outcome = outcome;
    // The result is moved out and result_ reset before emitting, with stage_ already Idle, so a
    // handler of finished() can start the next import at once.
    const ImportResult result = std::move(result_);
    result_ = ImportResult{};
    emit finished(result);
}
