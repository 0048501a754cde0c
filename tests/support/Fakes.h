#pragma once
// Stand-ins for the outside world, so a test drives a screen click by click
// and tick by tick and sees every sound, box and beep it would cause.

#include "audio/Mp3Player.h"
#include "frame/Alerts.h"
#include "frame/MenuAddition.h"
#include "core/LessonState.h"
#include "core/Navigator.h"
#include "core/Random.h"
#include "screens/Services.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

// Records every call as a line ("open /x/MDA/OK.mp3", "play", "close",
// "init", "free"). Files listed as missing fail to open. A sound plays until
// the test ends it with endSound(), which tells its end as the real player
// does; close, open and free stop it untold.
class FakePlayer final : public Mp3Player {
public:
    void vbmp3_init() override { calls << QStringLiteral("init"); }
    std::int16_t vbmp3_open(const QString &path, Mp3Info &) override
    {
        calls << QStringLiteral("open ") + path;
        sounding.clear();
        openFile = missing.contains(QFileInfo(path).fileName()) ? QString() : path;
        return openFile.isEmpty() ? 0 : 1;
    }
    void vbmp3_play() override
    {
        calls << QStringLiteral("play");
        if (!openFile.isEmpty()) {
            played << QFileInfo(openFile).fileName();
            sounding = played.last();
        }
    }
    void vbmp3_close() override
    {
        calls << QStringLiteral("close");
        openFile.clear();
        sounding.clear();
    }
    void vbmp3_free() override
    {
        calls << QStringLiteral("free");
        openFile.clear();
        sounding.clear();
    }
    bool canBeHeard() override { return audible; }
    void setPlaybackEnded(std::function<void()> ended) override { ended_ = std::move(ended); }

    // The sound playing now runs to its end; false when none plays.
    bool endSound()
    {
        if (sounding.isEmpty())
            return false;
        sounding.clear();
        if (ended_)
            ended_();
        return true;
    }
    bool hearsEnds() const { return static_cast<bool>(ended_); }

    int count(const QString &call) const { return static_cast<int>(calls.count(call)); }

    QStringList calls;
    QStringList played;  // file names that really started
    QSet<QString> missing;
    QString openFile;
    QString sounding;     // the file name playing now, until it ends or is stopped
    bool audible = true;  // false: no libraries or only the silent driver

private:
    std::function<void()> ended_;
};

// Records boxes and beeps; questions are answered from `answers` in turn,
// then with `defaultAnswer`.
class RecordingAlerts final : public Alerts {
public:
    void message(const QString &text) override { messages << text; }
    bool question(const QString &text) override
    {
        questions << text;
        if (answers.empty())
            return defaultAnswer;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void beep() override { ++beeps; }

    QStringList messages;
    QStringList questions;
    std::deque<bool> answers;
    bool defaultAnswer = false;
    int beeps = 0;
};

// Hands out the queued values first, then a fixed value.
class ScriptedRandom final : public RandomSource {
public:
    void seedFromClock() override { ++seeds; }
    float next() override
    {
        if (values.empty())
            return fallback;
        const float value = values.front();
        values.pop_front();
        return value;
    }

    std::deque<float> values;
    float fallback = 0.0f;
    int seeds = 0;
};

// Records where a screen asked to go.
class RecordingNavigator final : public Navigator {
public:
    void showMenu() override { requests << QStringLiteral("menu"); }
    bool hasMode(int modeCode) const override { return available.contains(modeCode); }
    void showMode(int modeCode) override { requests << QStringLiteral("mode %1").arg(modeCode); }
    void quit() override { requests << QStringLiteral("quit"); }

    QStringList requests;
    QSet<int> available{0, 1, 2, 3, 4};
};

// Records what the screens report as lines: "start 3 N3", "answer word right"
// (wrong, copied, seen), "finished 80" ("finished -" without a score),
// "left return" (end, close box, signal).
class RecordingRunLog final : public RunLog {
public:
    void runStarted(int modeCode, const LessonState &lesson) override
    {
        lines << QStringLiteral("start %1 %2").arg(modeCode).arg(lesson.LessonKey);
    }
    void answered(const QString &spelling, Answer answer) override
    {
        static const char *const names[] = {"wrong", "right", "copied", "seen"};
        lines << QStringLiteral("answer %1 %2").arg(spelling, QLatin1String(names[static_cast<int>(answer)]));
    }
    void runFinished(std::optional<int> score) override
    {
        lines << QStringLiteral("finished ") + (score ? QString::number(*score) : QStringLiteral("-"));
    }
    void runLeft(Leave how) override
    {
        static const char *const names[] = {"return", "end", "close box", "signal"};
        lines << QStringLiteral("left ") + QLatin1String(names[static_cast<int>(how)]);
    }

    QStringList lines;
};

// Everything a screen needs, made of fakes. The lesson's sound folder is
// "/fake/MDA/".
struct FakeWorld {
    LessonState lesson;
    FakePlayer player;
    RecordingAlerts alerts;
    ScriptedRandom random;
    RecordingNavigator nav;
    RecordingRunLog runLog;
    Services services{lesson, player, alerts, random, nav, QStringLiteral("/fake"), runLog};

    FakeWorld() { lesson.SoundDir = QStringLiteral("/fake/MDA/"); }

    void setWords(const QList<QPair<QString, QString>> &words)
    {
        int i = 1;
        for (const auto &[meaning, spelling] : words)
            lesson.Words(i++) = WordEntry{meaning, spelling};
        lesson.WordCount = static_cast<int>(words.size());
    }
};

// The menu screen as an addition sees it: its window, the mode chosen and
// the lessons it is asked to start.
class FakeHost final : public MenuHost {
public:
    explicit FakeHost(QWidget *window) : window_(window) {}
    QWidget *menuWindow() override { return window_; }
    int chosenMode() const override { return mode; }
    // The additions' own lessonToolTip is read where a test wants it.
    QString lessonToolTip(const QString &) const override { return {}; }
    bool startLesson(const QString &key, const QString &title, std::vector<WordEntry> words,
                     const QStringList &soundDirs, std::optional<int> opened) override
    {
        started.push_back({key, title, std::move(words), soundDirs, opened.value_or(mode)});
        return true;
    }

    struct Started {
        QString key;
        QString title;
        std::vector<WordEntry> words;
        QStringList soundDirs;
        int mode = 0;  // the screen opened
    };
    int mode = ModeCode::Game;
    std::vector<Started> started;

private:
    QWidget *window_;
};
