#pragma once
// Where the program's file dialogs open.

#include <QString>

// The learner's Documents folder, else the home folder: a file dialog given
// a folder that is not there would take its name for a file's and offer it
// in the name box, and open in the working directory, the program's.
QString learnersFolder();
