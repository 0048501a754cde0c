#pragma once
// The program's modules: Qt plugins in modules/ beside the program, each
// offering one interface, loaded the first time they are needed so that
// their libraries are never loaded on the way to the menu. A loaded module
// stays for the rest of the run, as the toolkit's own plugins do.

#include <QObject>
#include <QString>

// The module's root object, or null when it cannot be loaded (the reason is
// logged once per module). programDir is the folder that holds modules/;
// fileName is the module's path below it ("modules/lib….so").
QObject *loadModule(const QString &programDir, const QString &fileName);

// The module's interface, or null when it cannot be loaded or offers
// another interface.
template <class Interface>
Interface *loadModuleInterface(const QString &programDir, const QString &fileName)
{
    return qobject_cast<Interface *>(loadModule(programDir, fileName));
}
