/*
 * Gives the application the name that both the program and the command-line tools use for the
 * user's data folder.
 */
#include "core/AppName.h"

#include <QCoreApplication>

void nameApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("Wordmill"));
}
