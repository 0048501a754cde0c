/*
 * Builds the names of the answer cues and the path of a word's recording from the folders in
 * LessonState, and checks a file name against the one rule the word checks and the player share.
 */
#include "core/SoundFiles.h"

#include "core/LessonState.h"

#include <QFileInfo>

QString cueFileName(Cue cue)
{
    return cue == Cue::Right ? QStringLiteral("OK.mp3") : QStringLiteral("no.mp3");
}

QString wordSoundPath(const LessonState &state, const QString &spelling)
{
    const QString fileName = spelling + QStringLiteral(".mp3");
    // A name that fails the rule is never joined to the own folders; it goes straight to SoundDir
    // without any existence test.
    if (state.ListSoundDirs.isEmpty() || !soundFileNameProblem(fileName).isEmpty())
        return state.SoundDir + fileName;
    // Folders are tried in list order and the first that holds the file wins; each folder already
    // ends in "/", so plain concatenation is enough.
    for (const QString &folder : state.ListSoundDirs) {
        if (QFileInfo::exists(folder + fileName))
            return folder + fileName;
    }
    // A word named like an answer cue never plays the cue: without a
    // recording of its own it stays silent.
    const bool cueName = fileName.compare(cueFileName(Cue::Right), Qt::CaseInsensitive) == 0
                         || fileName.compare(cueFileName(Cue::Wrong), Qt::CaseInsensitive) == 0;
    // For example, spelling "ok" gives "ok.mp3", which matches "OK.mp3" ignoring case, so the path
    // points into the first own folder, already known not to hold it.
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
        // The Other_Control category covers characters such as tab, newline and NUL.
        if (ch.category() == QChar::Other_Control)
            return QStringLiteral("holds a control character");
    }
    return {};
}
