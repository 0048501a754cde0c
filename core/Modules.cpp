#include "core/Modules.h"

#include "core/CoreLog.h"

#include <QHash>
#include <QMutex>
#include <QPluginLoader>
#include <QSet>

QObject *loadModule(const QString &programDir, const QString &fileName)
{
    if (programDir.isEmpty())
        return nullptr;
    const QString path = programDir + QLatin1Char('/') + fileName;

    // Lists may be read off the interface thread while the window loads its
    // chart.
    static QMutex mutex;
    static QHash<QString, QObject *> loaded;
    static QSet<QString> reported;
    const QMutexLocker lock(&mutex);
    if (QObject *root = loaded.value(path))
        return root;
    // A module that failed is tried again next time (it may have been
    // installed since), but its reason is logged only once.
    QPluginLoader loader(path);
    QObject *root = loader.instance();
    if (root) {
        loaded.insert(path, root);
        return root;
    }
    if (!reported.contains(path)) {
        reported.insert(path);
        qCWarning(lcCore).noquote() << "cannot load the module" << path << ":" << loader.errorString();
    }
    return nullptr;
}
