/*
 * Converts between stacks of image mods and the XML elements of a filter. Reading walks the
 * elements in order: a submod becomes a compound in a shared list of definitions, and a mod
 * becomes an instance of a prototype or definition, which its attr and var children then adjust.
 * One state object follows the whole recursion with the definitions, the name lookups and the
 * remaining budget of mods, so a definition has to come before its uses. Writing puts a compound's
 * submod directly before its own mod element, the adjacency by which reading pairs the two. The
 * caller owns the mods returned, while the definitions of a whole document are deleted once it has
 * been read.
 */
#include "mods/FilterFile.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <vector>

#include "mods/Curve.h"
#include "mods/ImageMod.h"
#include "mods/ImageModCompound.h"
#include "mods/ImageModVariableData.h"
#include "mods/ModParameter.h"

namespace {

// Limits that keep a hostile file from exhausting memory or the stack: definitions
// can hold instances of earlier definitions, so a few lines can describe an
// exponentially large or deep stack. Real filters hold tens of mods a few levels deep.
constexpr int64_t maxModsPerRead = 10000;
// A definition that holds a 64-level mod measures 65 and can no longer be instantiated.
constexpr int32_t maxCompoundDepth = 64;
// Curves and pixel lists longer than this are malformed; the entry keeps its value.
constexpr size_t maxPointsPerValue = size_t(1) << 20;

GrowString text(const char* s) { return GrowString(s); }

const GrowString* attributeOf(const XmlElement& e, const char* name) { return e.attribute(text(name)); }

// A missing attribute and an empty one look the same here; callers that need a different default
// for a missing one use attributeOf.
GrowString attributeText(const XmlElement& e, const char* name)
{
    const GrowString* v = attributeOf(e, name);
    return v ? *v : GrowString("");
}

// Numbers from a file may be anything strtod accepts ("nan", "1e999"); converting
// them to int or float must not be undefined.
int32_t toIntSaturated(double v)
{
    // NaN has to be caught first: it fails both range tests and would reach the cast. Infinity, as
    // from "1e999", becomes INT32_MAX, and 2.9 is cut to 2.
    if (std::isnan(v))
        return 0;
    if (v >= double(INT32_MAX))
        return INT32_MAX;
    if (v <= double(INT32_MIN))
        return INT32_MIN;
    return int32_t(v);
}

// NaN passes through unchanged, so callers test for finite numbers before they convert.
float toFloatSaturated(double v)
{
    if (v > double(FLT_MAX))
        return FLT_MAX;
    if (v < -double(FLT_MAX))
        return -FLT_MAX;
    return float(v);
}

// A carriage return does not separate tokens; it stays part of the token it follows.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// The number tokens of a text, split as GrowString::takeToken splits (blanks outside
// double quotes), each read as GrowString::toFloat reads; empty tokens are skipped.
// Reading stops after `limit` numbers. False when a number is not finite.
bool numberTokens(const GrowString& s, std::vector<double>& out, size_t limit)
{
    // Numbers are appended to out, and those read before a failure stay in it, so a caller must
    // not use out after false.
    const char* p = s.c_str();
    std::string token;
    while (*p && out.size() < limit) {
        while (*p && isBlank(*p))
            ++p;
        if (!*p)
            break;
        token.clear();
        int quotes = 0;
        // An odd number of quotes so far means the scan is inside a quoted run, where blanks
        // belong to the token. An unclosed quote therefore extends the token to the end of the
        // text.
        while (*p && !(isBlank(*p) && quotes % 2 == 0)) {
            if (*p == '"')
                ++quotes;
            token += *p++;
        }
        const double v = GrowString(token.c_str()).toFloat();
        if (!std::isfinite(v))
            return false;
        out.push_back(v);
    }
    return true;
}

// Applied to button text both on reading and on writing, so the stored form has the same line ends
// either way.
GrowString withLfLineEnds(const GrowString& s)
{
    return s.replaceAll(text("\r\n"), text("\n"));
}

GrowString formatNumbers(std::initializer_list<float> values)
{
    GrowString out("");
    bool first = true;
    for (float v : values) {
        if (!first)
            out += " ";
        out += GrowString(v);
        first = false;
    }
    return out;
}

// Used to judge the cost of an instance before it is created. A plain mod is count 1, depth 0.
struct ModSize {
    int64_t count = 1;  // the mod and everything nested in it
    int32_t depth = 0;  // levels of compounds
};

// Recurses through nested compounds. A compound holding one plain mod and one compound of two
// plain mods counts 1 + 1 + 3 = 5 and has depth 2.
ModSize sizeOf(const ImageMod* mod)
{
    ModSize s;
    if (const ImageModCompound* c = asCompound(mod)) {
        s.depth = 1;
        for (int32_t i = 0; i < c->children.count; ++i) {
            const ModSize child = sizeOf(c->children.items[i]);
            s.count += child.count;
            if (child.depth + 1 > s.depth)
                s.depth = child.depth + 1;
        }
    }
    return s;
}

// State of one read, passed by reference through the recursion. It refers to the caller's lists
// rather than copying them, so they must outlive it, and readMods appends to definitions while the
// read is running.
struct ReadState {
    GrowArray<ImageMod*>& definitions;
    const GrowArray<ImageMod*>& registry;
    int32_t* status;
    std::vector<ModSize> definitionSizes; // parallel to definitions
    // Counted down by the full size of each instance, including those created inside a submod.
    int64_t modsLeft = maxModsPerRead;
    // Name to last index, so that files with many mods read in linear time.
    std::unordered_map<std::string, int32_t> registryByName;
    std::unordered_map<std::string, int32_t> definitionsByName;
    // How many leading entries of each list are already in its map. Lookups pick up entries
    // appended since, but a list must not shrink or be reordered during the read.
    int32_t registryIndexed = 0;
    int32_t definitionsIndexed = 0;

    ReadState(GrowArray<ImageMod*>& defs, const GrowArray<ImageMod*>& prototypes, int32_t* statusOut)
        : definitions(defs), registry(prototypes), status(statusOut)
    {
    }

    void setStatus(int32_t s)
    {
        if (status)
            *status = s;
    }
    ModSize definitionSize(int32_t index)
    {
        // Measures definitions added since the last call and keeps the results, so a definition
        // used many times is walked once. This relies on a definition not changing after it was
        // added; index must lie within the list.
        while (int32_t(definitionSizes.size()) < definitions.count)
            definitionSizes.push_back(sizeOf(definitions.items[definitionSizes.size()]));
        return definitionSizes[size_t(index)];
    }
    static int32_t lastIndex(const GrowArray<ImageMod*>& list, std::unordered_map<std::string, int32_t>& map,
                             int32_t& indexed, const GrowString& name)
    {
        // Later entries overwrite earlier ones of the same name, so names A, B, A map A to 2. Null
        // entries are skipped but still count as indexed. An unknown name gives -1.
        for (; indexed < list.count; ++indexed)
            if (list.items[indexed])
                map[list.items[indexed]->name.c_str()] = indexed;
        const auto it = map.find(name.c_str());
        return it == map.end() ? -1 : it->second;
    }
    int32_t lastPrototype(const GrowString& name)
    {
        return lastIndex(registry, registryByName, registryIndexed, name);
    }
    int32_t lastDefinition(const GrowString& name)
    {
        return lastIndex(definitions, definitionsByName, definitionsIndexed, name);
    }
};

// ---- values ----

void readCurve(ModParameter& entry, const XmlElement& var)
{
    std::vector<double> numbers;
    // Asking for one number more than allowed shows that a list is too long, instead of silently
    // cutting it at the limit.
    if (!numberTokens(var.text, numbers, 2 * maxPointsPerValue + 1) || numbers.size() > 2 * maxPointsPerValue)
        return;
    // An odd number at the end is dropped, so five numbers make two pairs. With fewer than two
    // pairs the entry keeps its value.
    const size_t pairs = numbers.size() / 2;
    if (pairs < 2)
        return;
    CurvePointArray points;
    for (size_t i = 0; i < pairs; ++i)
        points.push(CurvePoint(toFloatSaturated(numbers[2 * i]), toFloatSaturated(numbers[2 * i + 1])));
    // The same curve as one built with pairs - 2 inner points and every point set in
    // turn, with its table built once instead of after every point.
    Curve curve(points);
    // Without a usable hueOffset the new curve keeps its default of 180, not the offset the entry
    // had before.
    const GrowString* hue = attributeOf(var, "hueOffset");
    if (hue && hue->length() > 0) {
        const double h = hue->toFloat();
        if (std::isfinite(h))
            curve.hueOffset = toFloatSaturated(h);
    }
    // Done after the checks, so that malformed text leaves the entry as it was.
    entry.ensureCurve();
    ImageModVariableDataCurve* value = entry.asCurve();
    // The file does not store whether a curve is cyclic. The assignment below would replace the
    // entry's flag with the new curve's false, so it is saved here and put back; the extra update
    // then rebuilds the table with the wrap.
    const bool cyclic = value->curve.cyclic;
    value->curve = curve;
    if (value->curve.cyclic != cyclic) {
        value->curve.cyclic = cyclic;
        value->curve.update();
    }
}

void readColor(ModParameter& entry, const XmlElement& var)
{
    std::vector<double> n;
    // Three numbers suffice and alpha then becomes 255; numbers after the fourth are not read.
    // Fewer than three leave the colour alone.
    if (!numberTokens(var.text, n, 4) || n.size() < 3)
        return;
    entry.setColor(ColorRGBA(toFloatSaturated(n[0]), toFloatSaturated(n[1]), toFloatSaturated(n[2]),
                             n.size() >= 4 ? toFloatSaturated(n[3]) : 255.0f));
}

void readChoice(ModParameter& entry, const XmlElement& var)
{
    entry.ensureChoice();
    ImageModVariableDataChoice* choice = entry.asChoice();
    // The first group that contains the text decides, and the index is the position inside that
    // group: a text found third in the second group gives 2. A text that no group contains leaves
    // the selection as it was.
    for (int32_t g = 0; g < choice->optionGroups.count; ++g) {
        const GrowStringArray& group = choice->optionGroups.items[g];
        for (int32_t i = 0; i < group.count; ++i) {
            if (group.items[i] == var.text) {
                choice->selectedIndex = i;
                return;
            }
        }
    }
}

void readMultiChoice(ModParameter& entry, const XmlElement& var)
{
    GrowStringArray texts;
    for (int32_t i = 0; i < var.children.count; ++i)
        if (var.children.items[i].name == text("selection"))
            texts.push(var.children.items[i].text);
    // The selection is emptied even when the element lists nothing, since that is how an empty
    // selection is written. Texts that are not among the options, and repeated ones, are then
    // skipped.
    entry.setMultiChoiceSelection(GrowArray<int32_t>());
    ImageModVariableDataMultiChoice* multi = entry.asMultiChoice();
    for (int32_t t = 0; t < texts.count; ++t) {
        const int index = multi->options.indexOf(texts.items[t]);
        if (index >= 0 && multi->selection.indexOf(index) < 0)
            multi->selection.push(index);
    }
}

void readFile(ModParameter& entry, const XmlElement& var)
{
    // An existing file value gets just a new path and keeps its other fields. A value of another
    // type is deleted and replaced, as the entry owns it.
    if (ImageModVariableDataFile* file = entry.asFile()) {
        file->path = var.text;
        return;
    }
    delete entry.value;
    entry.value = new ImageModVariableDataFile(var.text, GrowStringArray());
}

void readPixels(ModParameter& entry, const XmlElement& var)
{
    std::vector<double> n;
    if (!numberTokens(var.text, n, 2 * maxPointsPerValue + 1) || n.size() > 2 * maxPointsPerValue || n.size() < 2)
        return;
    // The checks above come first, so rejected text changes neither the type nor the points. An
    // existing pixel value is reused and keeps its other settings.
    if (!entry.asPixel()) {
        delete entry.value;
        entry.value = new ImageModVariableDataPixel(0.0f, 0.0f, false, false);
    }
    ImageModVariableDataPixel* pixel = entry.asPixel();
    pixel->points.clear();
    // The bound i + 1 drops a last x without a y: three numbers give one point.
    for (size_t i = 0; i + 1 < n.size(); i += 2) {
        ImageModVariableDataPixel::Point p;
        p.x = toFloatSaturated(n[i]);
        p.y = toFloatSaturated(n[i + 1]);
        pixel->points.push(p);
    }
}

void readButton(ModParameter& entry, const XmlElement& var)
{
    const XmlElement* stored = var.findChild(text("storedtext"));
    const XmlElement* id = var.findChild(text("id"));
    // The value is built anew rather than adjusted: a missing id becomes 0 and a missing
    // storedtext leaves the text empty, whatever the entry held before.
    auto* button = new ImageModVariableDataButton(id ? toIntSaturated(id->text.toFloat()) : 0, GrowString(""));
    if (stored)
        button->storedText = withLfLineEnds(stored->text);
    delete entry.value;
    entry.value = button;
}

void readBoundary(ModParameter& entry, const XmlElement& var)
{
    std::vector<double> n;
    if (!numberTokens(var.text, n, 4))
        return;
    // Edges that are missing become 0, so "10 20" gives 10, 20, 0, 0 and an empty text gives four
    // zeros.
    n.resize(4, 0.0);
    entry.setBoundary(toFloatSaturated(n[0]), toFloatSaturated(n[1]), toFloatSaturated(n[2]), toFloatSaturated(n[3]));
}

void readFloat(ModParameter& entry, const XmlElement& var)
{
    const double v = var.text.toFloat();
    // Tested before ensureFloat, so "nan" or an overflowing number leaves the entry untouched.
    if (!std::isfinite(v))
        return;
    entry.ensureFloat();
    entry.asFloat()->value = toFloatSaturated(v);
}

void readVar(ImageMod& mod, const XmlElement& var)
{
    const GrowString type = attributeText(var, "type");
    const GrowString entryName = attributeText(var, "name");
    int32_t index = -1;
    // The first parameter of that name is used. A var whose name the mod does not have is ignored,
    // without a change of status.
    for (int32_t i = 0; i < mod.parameters.count; ++i) {
        if (mod.parameters.items[i] && mod.parameters.items[i]->name == entryName) {
            index = i;
            break;
        }
    }
    if (index < 0)
        return;
    ModParameter& entry = *mod.parameters.items[index];
    // The type written in the file picks the reader, not the type of the entry's present value. A
    // type not listed here, such as the "unknown" that writeValue produces, changes no value.
    const std::string t = type.c_str();
    if (t == "float")
        readFloat(entry, var);
    else if (t == "curve")
        readCurve(entry, var);
    else if (t == "color")
        readColor(entry, var);
    else if (t == "choice")
        readChoice(entry, var);
    else if (t == "multichoice")
        readMultiChoice(entry, var);
    else if (t == "file")
        readFile(entry, var);
    else if (t == "pixelxy")
        readPixels(entry, var);
    else if (t == "button")
        readButton(entry, var);
    else if (t == "boundary")
        readBoundary(entry, var);
    // The mod is told once the value is in place, also when the reader kept the old one. Elements
    // are handled in file order, so a later var meets whatever these calls did for earlier ones.
    if (t == "button")
        mod.storedTextRead(index);
    else
        mod.parameterChanged(index);
}

// keyIndex maps each key to its first position among the mod's attributes (filled on
// first use), so that many "attr" elements read in linear time.
void readAttr(ImageMod& mod, const XmlElement& attr, std::unordered_map<std::string, int32_t>& keyIndex)
{
    // Filling from the back lets the first of several equal keys win: keys a, b, a map a to 0.
    if (keyIndex.empty())
        for (int32_t i = mod.attributeKeys.count - 1; i >= 0; --i)
            keyIndex[mod.attributeKeys.items[i].c_str()] = i;
    const GrowString key = attributeText(attr, "name");
    const auto it = keyIndex.find(key.c_str());
    if (it != keyIndex.end() && it->second < mod.attributeValues.count) {
        mod.attributeValues.items[it->second] = attr.text;
    } else {
        // The count is taken before the push, so it is the new key's position. A later attr with
        // the same name then overwrites this value instead of adding a second key.
        keyIndex[key.c_str()] = mod.attributeKeys.count;
        mod.attributeKeys.push(key);
        mod.attributeValues.push(attr.text);
    }
}

// Returns a new mod that the caller owns, or null with the status set to FilterFileInvalid. The
// justDefined argument is the compound defined by the element directly before, or null.
ImageMod* readMod(const XmlElement& element, ReadState& state, const ImageMod* justDefined)
{
    const GrowString name = attributeText(element, "name");
    // An element without these attributes is enabled and has version 1.
    bool enabled = true;
    if (const GrowString* e = attributeOf(element, "enabled"))
        enabled = e->toFloat() != 0.0;
    int32_t version = 1;
    if (const GrowString* v = attributeOf(element, "version"))
        version = toIntSaturated(v->toFloat());

    // A compound's own "mod" element follows its "submod" definition. Any other mod
    // element names a registered effect first: a compound tile named like an effect
    // must not turn later instances of that effect into copies of itself. Names the
    // registry does not know still find a definition, as older files expect.
    const ImageMod* source = nullptr;
    ModSize size;
    int32_t definitionIndex = -1;
    if (justDefined && justDefined->name == name) {
        definitionIndex = state.lastDefinition(name);
        // Besides the name, the object must be the latest definition so named, because the index
        // found is also used to look up its size. If it is not, the ordinary lookup below applies.
        if (definitionIndex >= 0 && state.definitions.items[definitionIndex] == justDefined)
            source = justDefined;
    }
    if (!source) {
        definitionIndex = -1;
        const int32_t prototype = state.lastPrototype(name);
        if (prototype >= 0) {
            source = state.registry.items[prototype];
            size = sizeOf(source);
        } else {
            definitionIndex = state.lastDefinition(name);
            if (definitionIndex >= 0)
                source = state.definitions.items[definitionIndex];
        }
    }
    if (definitionIndex >= 0)
        size = state.definitionSize(definitionIndex);
    // Refused before anything is created. If A holds ten plain mods, B ten As and C ten Bs, they
    // measure 11, 111 and 1111 and use up 10 + 110 + 1110 mods, so of ten Cs that follow, seven
    // fit into the remaining 8770 and the eighth is refused.
    if (!source || size.count > state.modsLeft || size.depth > maxCompoundDepth) {
        state.setStatus(FilterFileInvalid);
        return nullptr;
    }
    ImageMod* mod = source->createInstance();
    if (!mod) {
        state.setStatus(FilterFileInvalid);
        return nullptr;
    }
    state.modsLeft -= size.count;
    // Set before the children are applied, so that the calls readVar makes on the mod find its
    // enabled flag and version in place.
    mod->enabled = enabled;
    mod->setVersion(version);
    std::unordered_map<std::string, int32_t> keyIndex;
    for (int32_t i = 0; i < element.children.count; ++i) {
        const XmlElement& child = element.children.items[i];
        if (child.name == text("attr"))
            readAttr(*mod, child, keyIndex);
        else if (child.name == text("var"))
            readVar(*mod, child);
    }
    return mod;
}

// Mods are returned to the caller, while compounds from submod elements go into the shared
// definitions list and are not part of the result.
GrowArray<ImageMod*> readMods(const XmlElement& element, ReadState& state)
{
    GrowArray<ImageMod*> result;
    const ImageMod* justDefined = nullptr;
    for (int32_t i = 0; i < element.children.count; ++i) {
        const XmlElement& child = element.children.items[i];
        // Starts as null for each element, so a definition counts as just defined for the next
        // element alone; anything in between breaks the pairing.
        const ImageMod* defined = nullptr;
        if (child.name == text("mod")) {
            // A mod that cannot be read is left out and the rest is still read; the status tells
            // the caller of the gap.
            if (ImageMod* mod = readMod(child, state, justDefined))
                result.push(mod);
        } else if (child.name == text("submod")) {
            // The inner elements are read first, so nested definitions enter the list before the
            // compound around them. They stay there and can be named by later elements outside
            // this submod. The compound takes over the pointers to the mods read here.
            GrowArray<ImageMod*> mods = readMods(child, state);
            auto* compound = new ImageModCompound(attributeText(child, "name"));
            compound->children = mods;
            state.definitions.push(compound);
            defined = compound;
        }
        justDefined = defined;
    }
    return result;
}

// ---- writing ----

void writeValue(const ModParameter& entry, XmlElement& var)
{
    const ImageModVariableData* value = entry.value;
    // The casts below rest on this type matching the value's class. A missing value counts as 0
    // and ends in the default case.
    const int32_t type = value ? value->type() : 0;
    switch (type) {
    case ImageModVariableData::TypeFloat:
        var.setAttribute(text("type"), text("float"));
        var.text = GrowString(static_cast<const ImageModVariableDataFloat*>(value)->value);
        break;
    case ImageModVariableData::TypeCurve: {
        const Curve& curve = static_cast<const ImageModVariableDataCurve*>(value)->curve;
        var.setAttribute(text("type"), text("curve"));
        if (entry.controlStyle == 10)
            var.setAttribute(text("hueOffset"), GrowString(curve.hueOffset));
        GrowString out("");
        // Points are written as blank-separated pairs in list order; the blank after the last one
        // does no harm, because numberTokens skips trailing blanks.
        for (int i = 0; i < curve.pointCount(); ++i) {
            const CurvePoint p = curve.point(i);
            out += GrowString(p.x);
            out += " ";
            out += GrowString(p.y);
            out += " ";
        }
        var.text = out;
        break;
    }
    case ImageModVariableData::TypeColor: {
        const ColorRGBA& c = static_cast<const ImageModVariableDataColor*>(value)->color;
        var.setAttribute(text("type"), text("color"));
        // Alpha is always written, so the 255 that readColor assumes does not replace it when the
        // file is read back.
        var.text = formatNumbers({c.r, c.g, c.b, c.a});
        break;
    }
    case ImageModVariableData::TypeChoice: {
        const auto* choice = static_cast<const ImageModVariableDataChoice*>(value);
        var.setAttribute(text("type"), text("choice"));
        const int32_t i = choice->selectedIndex;
        // The option's text is stored rather than its index, so a saved choice still finds its
        // option after the list is reordered. An index outside the first group leaves the text
        // unset.
        if (choice->optionGroups.count > 0 && i >= 0 && i < choice->optionGroups.items[0].count)
            var.text = choice->optionGroups.items[0].items[i];
        break;
    }
    case ImageModVariableData::TypeMultiChoice: {
        const auto* multi = static_cast<const ImageModVariableDataMultiChoice*>(value);
        var.setAttribute(text("type"), text("multichoice"));
        for (int32_t k = 0; k < multi->selection.count; ++k) {
            // Indices outside the options are skipped rather than written as empty selections.
            const int32_t i = multi->selection.items[k];
            if (i >= 0 && i < multi->options.count)
                var.addChild(text("selection"), multi->options.items[i]);
        }
        break;
    }
    case ImageModVariableData::TypeFile:
        var.setAttribute(text("type"), text("file"));
        var.text = static_cast<const ImageModVariableDataFile*>(value)->path;
        break;
    case ImageModVariableData::TypePixel: {
        const auto* pixel = static_cast<const ImageModVariableDataPixel*>(value);
        var.setAttribute(text("type"), text("pixelxy"));
        GrowString out("");
        for (int32_t i = 0; i < pixel->points.count; ++i) {
            if (i > 0)
                out += " ";
            out += GrowString(pixel->points.items[i].x);
            out += " ";
            out += GrowString(pixel->points.items[i].y);
        }
        var.text = out;
        break;
    }
    case ImageModVariableData::TypeButton: {
        const auto* button = static_cast<const ImageModVariableDataButton*>(value);
        var.setAttribute(text("type"), text("button"));
        var.addChild(text("id"), GrowString(int(button->buttonId)));
        // The storedtext child is left out when the text is empty; readButton turns its absence
        // back into an empty text.
        if (button->storedText.length() > 0)
            var.addChild(text("storedtext"), withLfLineEnds(button->storedText));
        break;
    }
    case ImageModVariableData::TypeBoundary: {
        const auto* b = static_cast<const ImageModVariableDataBoundary*>(value);
        var.setAttribute(text("type"), text("boundary"));
        var.text = formatNumbers({b->edge1, b->edge2, b->edge3, b->edge4});
        break;
    }
    default: // a tag (a painted mask's image is never stored) or no value
        var.setAttribute(text("type"), text("unknown"));
        break;
    }
}

// A template because lists of const and of non-const pointers are different types. An empty list
// gives false and no file is written; null entries are passed over.
template <typename Ptr>
bool writeList(const GrowArray<Ptr>& mods, const GrowString& path)
{
    if (mods.count <= 0)
        return false;
    XmlElement document;
    XmlElement* filter = document.addChild(text("filter"), text(""));
    filter->setAttribute(text("version"), GrowString(int(filterFileVersion)));
    for (int32_t i = 0; i < mods.count; ++i)
        if (mods.items[i])
            writeModElement(*mods.items[i], *filter);
    return document.saveToFile(path);
}

} // namespace

void writeModElement(const ImageMod& mod, XmlElement& parent)
{
    if (const ImageModCompound* compound = asCompound(&mod)) {
        // The definition comes before the mod element written below, and nested compounds repeat
        // the pattern inside it. For a compound G of X and a compound H of Y the order is submod G
        // (mod X, submod H (mod Y), mod H), then mod G.
        XmlElement* submod = parent.addChild(text("submod"), text(""));
        submod->setAttribute(text("name"), mod.name);
        for (int32_t i = 0; i < compound->children.count; ++i)
            if (compound->children.items[i])
                writeModElement(*compound->children.items[i], *submod);
    }
    XmlElement* element = parent.addChild(text("mod"), text(""));
    element->setAttribute(text("name"), mod.name);
    element->setAttribute(text("version"), GrowString(int(mod.version)));
    element->setAttribute(text("enabled"), text(mod.enabled ? "1" : "0"));
    for (int32_t i = 0; i < mod.parameters.count; ++i) {
        const ModParameter* entry = mod.parameters.items[i];
        if (!entry)
            continue;
        // Parameters are written whether or not they differ from the prototype's, so a saved
        // filter does not depend on later changes to those defaults.
        XmlElement* var = element->addChild(text("var"), text(""));
        var->setAttribute(text("name"), entry->name);
        writeValue(*entry, *var);
    }
    for (int32_t i = 0; i < mod.attributeKeys.count; ++i) {
        // A key beyond the end of the values is still written, with an empty value.
        const GrowString value = i < mod.attributeValues.count ? mod.attributeValues.items[i] : GrowString("");
        XmlElement* attr = element->addChild(text("attr"), value);
        attr->setAttribute(text("name"), mod.attributeKeys.items[i]);
    }
}

bool writeFilterFile(const GrowArray<const ImageMod*>& mods, const GrowString& path) { return writeList(mods, path); }

bool writeFilterFile(const GrowArray<ImageMod*>& mods, const GrowString& path) { return writeList(mods, path); }

GrowArray<ImageMod*> readModElements(const XmlElement& element, GrowArray<ImageMod*>& definitions,
                                     const GrowArray<ImageMod*>& registry, int32_t* status)
{
    // The state is new for each call, so the limit on the number of mods applies per call.
    // Compounds found on the way are appended to the caller's definitions, which the caller has to
    // delete.
    ReadState state{definitions, registry, status};
    return readMods(element, state);
}

ImageMod* readModElement(const XmlElement& element, const GrowArray<ImageMod*>& definitions,
                         const GrowArray<ImageMod*>& registry, int32_t* status, const ImageMod* justDefined)
{
    GrowArray<ImageMod*> defs(definitions); // the pointers only; nothing is added to them here
    // The budget starts afresh here too, so a caller reading elements one by one does not share a
    // single limit among them.
    ReadState state{defs, registry, status};
    return readMod(element, state, justDefined);
}

GrowArray<ImageMod*> readFilterDocument(const XmlElement& document, const GrowArray<ImageMod*>& registry,
                                        int32_t* status)
{
    // Set first, because later steps change the status only when something is amiss. It may be
    // null.
    if (status)
        *status = FilterFileRead;
    if (document.children.count <= 0 || document.children.items[0].name != text("filter")) {
        if (status)
            *status = FilterFileInvalid;
        return GrowArray<ImageMod*>();
    }
    const XmlElement& filter = document.children.items[0];
    // A newer file is still read as far as possible. A mod that fails afterwards replaces this
    // status with FilterFileInvalid.
    if (toIntSaturated(attributeText(filter, "version").toFloat()) > filterFileVersion && status)
        *status = FilterFileNewerVersion;
    GrowArray<ImageMod*> definitions;
    GrowArray<ImageMod*> mods = readModElements(filter, definitions, registry, status);
    // The definitions served as sources for createInstance and are not in the returned list, so
    // they are released once the last element has been read.
    for (int32_t i = 0; i < definitions.count; ++i)
        delete definitions.items[i];
    return mods;
}

GrowArray<ImageMod*> readFilterFile(const GrowString& path, const GrowArray<ImageMod*>& registry, int32_t* status)
{
    XmlElement document;
    loadXmlFile(document, path);
    // A document that has no filter element at its start is reported as FilterFileInvalid there,
    // with an empty list.
    return readFilterDocument(document, registry, status);
}

// Builds a compound from a filter on disk and names it after the file: "soft_warm_look.lyf"
// becomes "soft warm look".
ImageModCompound::ImageModCompound(const GrowString& path, GrowArray<ImageMod*> registry, int32_t* status)
    : ImageModCompound(GrowString("File Filter"))
{
    filterPath = path;
    // The ending is matched in either case. For any other ending no file is read, the status is
    // not written, and the compound keeps the children it was constructed with.
    if (path.extension().equalsIgnoringCase("lyf"))
        children = readFilterFile(path, registry, status);
    const GrowString title = path.fileName().withoutExtension().replaceAll(text("_"), text(" "));
    name = title;
    labelText = title;
}
