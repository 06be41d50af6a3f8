/*
 * Starts the program: prepares what must come before the application object, creates it, registers
 * the parts, turns termination signals into a close, runs, then unregisters the rich-text panels.
 */
#include "app/endsignals.h"
#include "app/programparts.h"
#include "richtext_forms/richtextpanels.h"
#include "shell/main/tapplication.h"
#include "shell/main/tprogram.h"

int main(int argc, char **argv)
{
    PrepareProgram();
    TApplication app(argc, argv);
    TApplication::setApplicationName(QStringLiteral("Quorvane"));
    TApplication::setOrganizationName(QStringLiteral("Quorvane"));
    TApplication::setApplicationVersion(QStringLiteral(QV_VERSION));
    RegisterProgramParts();
    EndOnTerminationSignals();
    const int result = RunProgram();
    UnregisterRichTextPanels();
    return result;
}
