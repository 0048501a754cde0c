#include "audio/PlaySound.h"

#include "audio/Mp3Player.h"
#include "shell/Alerts.h"
#include "shell/LessonState.h"

#include <QFileInfo>

QString cueFileName(Cue cue)
{
    return cue == Cue::Right ? QStringLiteral("OK.mp3") : QStringLiteral("no.mp3");
}

QString wordSoundPath(const LessonState &state, const QString &spelling)
{
    const QString fileName = spelling + QStringLiteral(".mp3");
    if (state.ListSoundDirs.isEmpty() || !soundFileNameProblem(fileName).isEmpty())
        return state.SoundDir + fileName;
    for (const QString &folder : state.ListSoundDirs) {
        if (QFileInfo::exists(folder + fileName))
            return folder + fileName;
    }
    // A word named like an answer cue never plays the cue: without a
    // recording of its own it stays silent.
    const bool cueName = fileName.compare(cueFileName(Cue::Right), Qt::CaseInsensitive) == 0
        || fileName.compare(cueFileName(Cue::Wrong), Qt::CaseInsensitive) == 0;
    return (cueName ? state.ListSoundDirs.first() : state.SoundDir) + fileName;
}

QString soundFileNameProblem(const QString &fileName)
{
    if (fileName.isEmpty())
        return QStringLiteral("is empty");
    if (fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\')))
        return QStringLiteral("holds a path separator");
    if (fileName == QStringLiteral(".") || fileName == QStringLiteral(".."))
        return QStringLiteral("names a folder, not a file");
    for (QChar ch : fileName) {
        if (ch.category() == QChar::Other_Control)
            return QStringLiteral("holds a control character");
    }
    return {};
}

void PlaySound(Mp3Player &player, const LessonState &state)
{
    Mp3Info info{};
    if (player.vbmp3_open(state.SoundFile, info) != -1)
        player.vbmp3_play();
}

void PlayCue(Cue cue, Mp3Player &player, Alerts &alerts, LessonState &state)
{
    player.vbmp3_close();
    state.SoundFile = state.SoundDir + cueFileName(cue);
    Mp3Info info{};
    if (player.vbmp3_open(state.SoundFile, info) == 0)
        alerts.beep();
    else
        player.vbmp3_play();
}
