/*
 * Gives each listener identity its name and GUID from one constant table. The enumerator's number
 * is the row's index, so both lookups are a plain array access without a search, and the table and
 * TListenerIdentity have to change together.
 */
#include "kivmodel/Model/IObjectModelListener.h"

namespace {
// One identity's texts. The array takes its length from its rows, so the compiler does not notice
// a missing one: an enumerator put in the middle without its row would give every later identity
// its neighbour's texts.
struct IdentityRow {
  const char *name;
  const char *guid;
};
// In the order of TListenerIdentity.
const IdentityRow kIdentities[] = {
    {"IObjectModelListener", "{4CC11ED0-016F-4CC4-952E-E223340B1174}"},
    {"IBeforeObjectModelListener", "{714C82A0-1098-11D4-B920-005004E9A134}"},
    {"IAfterObjectModelListener", "{714C82A1-1098-11D4-B920-005004E9A134}"},
    {"IModelEntityListener", "{A0114AD4-5559-4A17-A4CC-19029E2EE268}"},
    {"IAbstractPackageListener", "{1B711E8E-2051-4B2E-B197-57B00350E492}"},
    {"IUnitPackageListener", "{AEFED5B4-14A4-41FF-AAD0-E4C449D01B58}"},
    {"IAfterUnitPackageListener", "{2D08BE97-E22D-4105-86ED-84350C2C8C57}"},
    {"IClassifierListener", "{F0C0631A-16AC-4266-8A8A-5F9AA395554B}"},
    {"IClassListener", "{4FBA6C2E-DF42-4213-9E58-0F1CBD80AEB2}"},
    {"IBeforeClassListener", "{46AD8567-B5E8-4284-808C-A8C0FCCBE6FD}"},
    {"IAfterClassListener", "{F874EE04-3077-4D7A-8F16-E34631807EDA}"},
    {"IObjektListener", "{D7FF5410-23A2-4745-B16B-646A5EDE8556}"},
    {"IAfterObjektListener", "{14424746-FDB7-4976-8521-11CA0722B81A}"},
    {"IInterfaceListener", "{6AB92947-C77C-49E7-93DF-EEF0B7D7F45E}"},
    {"IAfterInterfaceListener", "{039E9A7A-475E-47A8-98E2-727C278F7AB4}"},
    {"IFeatureListener", "{C1F9E76B-DA8A-4508-BC60-962A806EDBF8}"},
    {"IOperationListener", "{AF64DADA-191F-46F4-BEB0-7C3856CC549F}"},
    {"IAfterOperationListener", "{10A8F860-8871-4ED0-B2FC-71BD65E9F7BA}"},
    {"IAttributeListener", "{03BA6E23-0F3C-4647-87FD-F8A5F04DA6C1}"},
    {"IAfterAttributeListener", "{8B48D0F6-1D96-4D72-B37E-6B36C84D0528}"},
    {"IBeforeLogicPackageListener", "{5E248881-7BD9-4AB4-8C90-C101B16C69EC}"},
    {"IAfterLogicPackageListener", "{255D189B-91EE-4716-99A7-3665728854F1}"},
    {"IBeforeUnitPackageListener", "{D8475313-BA6D-4050-A105-9287CA678216}"},
    {"IBeforeObjektListener", "{74EACABA-80E6-4F7E-99DA-BCE19E3CD9C2}"},
    {"IBeforeInterfaceListener", "{AF2C3B4E-12E4-4F5A-AA07-77049CE1E8B5}"},
    {"IBeforeOperationListener", "{16BE909B-8505-4006-B30F-5EDAF9875FD2}"},
    {"IBeforeAttributeListener", "{9F4EB07A-2C7F-490B-9161-655B3FA163E5}"},
    {"IBeforePropertyListener", "{B119A949-B894-4BAE-AE65-48CD05B7584A}"},
    {"IAfterPropertyListener", "{29AABC5C-173C-410D-9B1C-B0EEFEB3DC46}"},
    {"IBeforeParameterListener", "{9D0FF741-0F95-11D4-B920-005004E9A134}"},
    {"IAfterParameterListener", "{9D0FF742-0F95-11D4-B920-005004E9A134}"},
};
} // namespace

// The id must be one of the enumerators, as the index is not checked. IBeforeClassListener, for
// example, has the number 9 and so reads the tenth row. The text is a literal that lives for the
// whole run and is not to be freed.
const char *ListenerIdentityGuid(TListenerIdentity id) { return kIdentities[static_cast<int>(id)].guid; }
// Same index and same precondition as for the GUID.
const char *ListenerIdentityName(TListenerIdentity id) { return kIdentities[static_cast<int>(id)].name; }
