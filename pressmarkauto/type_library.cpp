/*
 * Holds the table that class lookup, registration and removal loop over, tying each class's
 * identifiers and names to the function that creates its object.
 */
#include "pressmarkauto/type_library.h"

#include "pressmarkauto/page_mgr_x.h"
#include "pressmarkauto/pressmark_x.h"
#include "pressmarkauto/pressmarkauto.h"

namespace pressmarkauto {

// The versioned ProgID is the plain one with ".1" joined on as adjacent literals.
const ClassInfo kClasses[2] = {
    {&CLSID_PressmarkX, &IID_IPressmarkX, PRESSMARKAUTO_PROGID_PRESSMARKX, PRESSMARKAUTO_PROGID_PRESSMARKX ".1",
     "PressmarkX Class", "IPressmarkX", &CreatePressmarkX},
    {&CLSID_PageMgrX, &IID_IPageMgrX, PRESSMARKAUTO_PROGID_PAGEMGRX, PRESSMARKAUTO_PROGID_PAGEMGRX ".1",
     "PageMgrX Class", "IPageMgrX", &CreatePageMgrX},
};

} // namespace pressmarkauto
