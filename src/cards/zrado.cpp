/*
 * Registers TZRMRUControl, then TZRDerivedComboControl, through zrobj::RegisterControlClass.
 */
#include "cards/zrado.h"

#include "cards/controlclassrows.h"
#include "cards/tzrderivedcombocontrol.h"
#include "cards/tzrmrucontrol.h"

void RegisterSqlListControls()
{
    zrobj::RegisterControlClass<TZRMRUControl>();
    zrobj::RegisterControlClass<TZRDerivedComboControl>();
}
