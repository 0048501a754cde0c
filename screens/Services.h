#pragma once
// What every screen is given when it is made: the shared lesson state and the
// few outside services, each behind an interface so tests can replace it.

#include "core/RunLog.h"

#include <QString>

class Alerts;
class Mp3Player;
class Navigator;
class RandomSource;
struct LessonState;

struct Services {
    LessonState &lesson;
    Mp3Player &player;
    Alerts &alerts;
    RandomSource &random;
    Navigator &nav;
    QString appDir;                   // the folder that holds the program, Data/ and MDA/
    RunLog &runLog = RunLog::none();  // where runs and answers are reported
};
