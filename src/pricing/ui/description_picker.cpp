/*
 * Forwards to ShowDictionary with a null first argument and returns its result.
 */
#include "pricing/ui/description_picker.h"

#include "foundation/ui/zk_dict_form_f.h"

int PickDescriptionWithDictionary(DataSet &Items, TECXMLParser &Params)
{
    return ShowDictionary(nullptr, &Items, &Params);
}
