// The keyword factory: dispatch on the first four bytes of the type text, a
// full comparison among the few keywords that share them, then the class's
// descriptor constructor.
#include "gen/slot_factory.h"

#include "base/stream.h"
#include "gen/ctype.h"
#include "gen/descriptor_error.h"
#include "gen/jsnode.h"
#include "gen/slot_about.h"
#include "gen/slot_addresses.h"
#include "gen/slot_autoset.h"
#include "gen/slot_command.h"
#include "gen/slot_concat.h"
#include "gen/slot_condition.h"
#include "gen/slot_contextmenu.h"
#include "gen/slot_enums.h"
#include "gen/slot_file.h"
#include "gen/slot_flags.h"
#include "gen/slot_grid.h"
#include "gen/slot_graph.h"
#include "gen/slot_misc.h"
#include "gen/slot_filter.h"
#include "gen/slot_labels.h"
#include "gen/slot_layout.h"
#include "gen/slot_multi.h"
#include "gen/slot_object.h"
#include "gen/slot_numbers.h"
#include "gen/slot_ranges.h"
#include "gen/slot_status.h"
#include "gen/slot_texts.h"
#include "gen/slot_toggle.h"
#include "gen/slot_unions.h"
#include "gen/slot_wrappers.h"
#include "gen/slot_times.h"
#include "gen/slot_toolbar.h"

#include <string.h>

namespace {

// Keywords that make no slot of their own are answered before the table.
char const COND[] = "cond";
// "networkmap" is answered with null before the table is scanned, so it makes no slot and never
// reaches the "unknown slot type" log. A list reader therefore skips it without a message.
char const NETWORKMAP[] = "networkmap";

// In the order of the keyword table; keywords sharing four bytes keep the
// order in which their full texts are compared.
SlotKeyword const KEYWORDS[] = {
    {"about", aboutFromNode},
    {"active", activeFromNode},
    {"addr", addressFromNode},
    {"age", ageFromNode},
    {"alias", aliasFromNode},
    {"as", asFromNode},
    {"autoset", autosetFromNode},
    {"bigbitchangerate", bigBitChangeRateFromNode},
    {"bigbitrate", bigBitrateFromNode},
    {"bigbytes", bigBytesFromNode},
    {"bigchangerate", bigChangeRateFromNode},
    {"bigdecimal", bigDecimalFromNode},
    {"bignumber", bigNumberFromNode},
    {"bigunit", bigUnitFromNode},
    {"bitrate", bitrateFromNode},
    {"bool", boolFromNode},
    {"buttonsep", buttonSepFromNode},
    {"bytes", bytesFromNode},
    {"changerate", changeRateFromNode},
    {"clockdate", clockDateFromNode},
    {"clocktime", clockTimeFromNode},
    {"columnalias", columnAliasFromNode},
    {"comment", commentFromNode},
    {"community", communityFromNode},
    {"concat", concatFromNode},
    {"contextmenu", contextMenuFromNode},
    {"date", dateFromNode},
    {"dateandtime", dateAndTimeFromNode},
    {"decimal", decimalFromNode},
    {"deck", deckFromNode},
    {"doit", doitFromNode},
    {"dynamic", dynamicFromNode},
    {"enable", enableFromNode},
    {"enm", enumFromSlotNode},
    {"file", fileFromNode},
    {"filter", filterFromNode},
    {"fixedpoint", fixedPointFromNode},
    {"flag", flagFromNode},
    {"graph", graphFromNode},
    {"graphbox", graphBoxFromNode},
    {"grid", gridFromNode},
    {"gridcell", gridCellFromNode},
    {"gridmultinumber", gridMultiNumberFromNode},
    {"group", groupFromNode},
    {"hyperlink", hyperlinkFromNode},
    {"integer", integerFromNode},
    {"integerrange", integerRangeFromNode},
    {"interval", intervalFromNode},
    {"invalid", invalidFromNode},
    {"ip6addr", ip6AddressFromNode},
    {"ipaddr", ipAddressFromNode},
    {"ipaddrandport", ipAddressAndPortFromNode},
    {"kbytes", kbytesFromNode},
    {"label", labelFromNode},
    {"macaddr", macAddressFromNode},
    {"macnetwork", macNetworkFromNode},
    {"multi", multiFromNode},
    {"multibignumber", multiBigNumberFromNode},
    {"multibits", multiBitsFromNode},
    {"multiip6addr", multiIP6AddressFromNode},
    {"multiipaddr", multiIPAddressFromNode},
    {"multilinestring", multilineStringFromNode},
    {"multimacnetwork", multiMACNetworkFromNode},
    {"multinetwork", multiNetworkFromNode},
    {"multinetwork6", multiNetwork6FromNode},
    {"multinumber", multiNumberFromNode},
    {"multinumberrange", multiNumberRangeFromNode},
    {"multiraw", multiRawFromNode},
    {"multistring", multiStringFromNode},
    {"multitristate", multiTristateFromNode},
    {"multitristatearray", multiTristateArrayFromNode},
    {"multituple", multiTupleFromNode},
    {"netmask", netmaskFromNode},
    {"network", networkFromNode},
    {"network6", network6FromNode},
    {"not", notFromNode},
    {"numbar", numBarFromNode},
    {"number", numberFromNode},
    {"numberlist", numberListFromNode},
    {"numberrange", numberRangeFromNode},
    {"numberrangelist", numberRangeListFromNode},
    {"numbertable", numberTableFromNode},
    {"numflag", numFlagFromNode},
    {"object", objectFromNode},
    {"objtype", objectTypeFromNode},
    {"opt", optFromNode},
    {"packet", packetFromNode},
    {"password", passwordFromNode},
    {"prefix", prefixFromNode},
    {"preset", presetFromNode},
    {"script", scriptFromNode},
    {"secret", secretFromNode},
    {"separator", separatorFromNode},
    {"set", setFromNode},
    {"status", statusFromNode},
    {"statusbar", statusBarFromNode},
    {"string", stringFromNode},
    {"stringarray", stringArrayFromNode},
    {"tab", tabFromNode},
    {"table", tableFromNode},
    {"timezone", timezoneFromNode},
    {"toggle", toggleFromNode},
    {"toolbar", toolbarFromNode},
    {"tristate", tristateFromNode},
    {"tuple", tupleFromNode},
    {"union", unionFromNode},
    {"unit", unitFromNode},
    {"version", versionFromNode},
    {nullptr, nullptr},
};

// Counts the slotFromNode calls that are active at once. Composites read their children through
// readChildList and readFirstChild, which call slotFromNode again, so this count is the current
// nesting depth. The constructor and destructor pair keeps it exact on every return path.
struct DepthGuard {
    static unsigned int depth;
    DepthGuard() { ++depth; }
    ~DepthGuard() { --depth; }
};
// One counter for the whole process, starting at zero; each guard raises it only for its own
// lifetime.
unsigned int DepthGuard::depth = 0;

} // namespace

// Returns the table itself. Callers walk it until the {nullptr, nullptr} entry, as slotFromNode
// does.
SlotKeyword const* slotKeywords() {
    return KEYWORDS;
}

Slot* slotFromNode(JSNode* node, SlotCondition** condition) {
    // A null node, or one whose getType gives null, yields null before the depth counter is
    // touched.
    JSNode* type = node ? node->getType() : nullptr;
    if (!type)
        return nullptr;
    // The guard is made before the check so that its destructor undoes the increment even when
    // this call is refused. If the limit is N, the call at depth N+1 returns null, and its parent
    // goes on reading its remaining children.
    DepthGuard guard;
    if (DepthGuard::depth > DESCRIPTOR_MAX_DEPTH) {
        logStream << "slot nested deeper than " << DESCRIPTOR_MAX_DEPTH << endl;
        DESCRIPTOR_ASSERT();
        return nullptr;
    }
    char const* text = type->value.text;
    // The lead word is computed once. Each comparison tests the cheap word first and runs strcmp
    // only on a match. For example, "multi" and "multibignumber" share "mult", so both pass the
    // word test and strcmp tells them apart.
    unsigned int word = leadWord(text);
    // A "cond" node is parsed only when the caller gives a place for it. readChildList and
    // readFirstChild pass null, so a "cond" element there is skipped without conditionFromNode
    // ever running.
    if (word == leadWord(COND) && strcmp(text, COND) == 0) {
        if (condition)
            *condition = conditionFromNode(node);
        return nullptr;
    }
    if (word == leadWord(NETWORKMAP) && strcmp(text, NETWORKMAP) == 0)
        return nullptr;
    // A linear scan up to the null sentinel. The keyword's constructor receives the whole node,
    // and its result, which may itself be null, is returned unchanged.
    for (SlotKeyword const* k = KEYWORDS; k->text; ++k)
        if (leadWord(k->text) == word && strcmp(k->text, text) == 0)
            return k->make(node);
    // An unknown keyword is logged and gives null. List readers skip null, so one bad element
    // drops only itself and not its siblings.
    logStream << "unknown slot type " << text << endl;
    return nullptr;
}

namespace {

// Anything that is not an array reads as having no elements, whether it is an object, a string or
// null. The readers below then make nothing instead of walking an object's keys.
JSNode* firstElement(JSNode* list) {
    return list && list->type == JSNode::ARRAY ? list->firstChild() : nullptr;
}

} // namespace

// Elements that give null are skipped: "cond", "networkmap", unknown keywords and nodes nested too
// deep. The vector is appended to and never cleared, so children already in it stay ahead of the
// new ones.
void readChildList(JSNode* list, vector<Slot*>& children) {
    for (JSNode* element = firstElement(list); element; element = element->next)
        if (Slot* slot = slotFromNode(element, nullptr))
            children.push_back(slot);
}

// Only the first element is tried. If it gives null, the result is null even when a later element
// would have made a slot.
Slot* readFirstChild(JSNode* list) {
    JSNode* first = firstElement(list);
    return first ? slotFromNode(first, nullptr) : nullptr;
}

// Every element is handed to CType::addSlotNode unfiltered, including "cond" nodes. The type
// decides what each element becomes, rather than slotFromNode.
void readIntoType(JSNode* list, CType& type) {
    for (JSNode* element = firstElement(list); element; element = element->next)
        type.addSlotNode(element);
}
