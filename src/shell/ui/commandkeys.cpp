/*
 * Keeps a process-wide list of registered functions and calls them all on demand to gather every
 * keyed command; also builds the Ctrl-digit key of a numbered state command.
 */
#include "shell/ui/commandkeys.h"

namespace {

QList<std::function<QList<TCommandKey>()>> &sources()
{
    static QList<std::function<QList<TCommandKey>()>> list;
    return list;
}

} // namespace

QKeySequence StatusCommandKey(int Number)
{
    if (Number <= 0)
        return {};
    // Only the first digit counts: 12 gives Ctrl+1, the same key as 1.
    return QKeySequence(Qt::CTRL | static_cast<Qt::Key>(QString::number(Number).at(0).unicode()));
}

void RegisterCommandKeys(std::function<QList<TCommandKey>()> Source)
{
    if (Source)
        sources().append(std::move(Source));
}

QList<TCommandKey> RegisteredCommandKeys()
{
    QList<TCommandKey> keys;
    for (const auto &source : std::as_const(sources()))
        keys += source();
    return keys;
}
