/*
 * Supplies the program's version text as a constant string literal.
 */
#include "shell/main/shellversion.h"

QString shellVersionText()
{
    return QStringLiteral("2.0.0");
}
