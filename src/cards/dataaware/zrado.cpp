/*
 * Adds the MRU string list control and the derived combo control to the registered card control
 * classes.
 */
#include "cards/dataaware/zrado.h"

#include "cards/framework/controlclassrows.h"
#include "cards/related/tzrderivedcombocontrol.h"
#include "cards/standard/tzrmrucontrol.h"

void RegisterSqlListControls()
{
    zrobj::RegisterControlClass<TZRMRUControl>();
    zrobj::RegisterControlClass<TZRDerivedComboControl>();
}
