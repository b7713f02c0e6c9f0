/*
 * Maps colour roles to INI keys and default palette indexes, and reads and writes whole schemes.
 * One table drives all of it, and the range check on both reading and writing keeps indexes
 * outside the palette out of the results and the document.
 */
#include "base/colorroles.h"

#include "base/inidocument.h"
#include "base/inifile.h"

namespace kivo {
namespace {

struct RoleInfo
{
    QStringView key;
    int defaultIndex;
};

// Rows are looked up by role value, so they must stay in the order of ColorRole; a swapped row
// would give two roles each other's key and default.
constexpr std::array<RoleInfo, colorRoleCount> kRoles = {{
    {u"cAction", 13},  {u"cNotice", 4},    {u"cJoin", 3},     {u"cPart", 3},   {u"cKick", 2},
    {u"cOwnMsg", 1},   {u"cMsg", 1},       {u"cNick", 3},     {u"cMode", 3},   {u"cQuit", 2},
    {u"cNickList", 1}, {u"cListBack", 0},  {u"cWinBack", 0},  {u"cOpNick", 4}, {u"cVoNick", 2},
    {u"cHopNick", 3},  {u"cEdit", 1},      {u"cEditBack", 0}, {u"cTopic", 1},  {u"cOwnNick", 1},
    {u"cOthNick", 1},  {u"cTimeStmp", 15},
}};

bool inPalette(int index)
{
    return index >= 0 && index < paletteSize;
}

} // namespace

QString colorRoleKey(ColorRole role)
{
    if (role < 0 || role >= colorRoleCount)
        return {};
    return kRoles[role].key.toString();
}

int colorRoleFromKey(QStringView key)
{
    for (int i = 0; i < colorRoleCount; ++i) {
        if (key.compare(kRoles[i].key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int defaultColorIndex(ColorRole role)
{
    if (role < 0 || role >= colorRoleCount)
        return 0;
    return kRoles[role].defaultIndex;
}

ColorRoles defaultColorRoles()
{
    ColorRoles roles{};
    for (int i = 0; i < colorRoleCount; ++i)
        roles[i] = kRoles[i].defaultIndex;
    return roles;
}

ColorRoles readColorScheme(const IniDocument &colors, QStringView scheme)
{
    ColorRoles roles = defaultColorRoles();
    for (int i = 0; i < colorRoleCount; ++i) {
        const int value = colors.readInteger(scheme, kRoles[i].key, kRoles[i].defaultIndex);
        // A value outside the palette leaves the default in place: 16 for cNotice still gives 4.
        if (inPalette(value))
            roles[i] = value;
    }
    return roles;
}

void writeColorScheme(IniDocument &colors, QStringView scheme, const ColorRoles &roles)
{
    // Every key is written even when its value is unusable, so no old entry for a role survives.
    for (int i = 0; i < colorRoleCount; ++i)
        colors.writeInteger(scheme, kRoles[i].key, inPalette(roles[i]) ? roles[i] : kRoles[i].defaultIndex);
}

bool writeColorScheme(IniFile &colors, QStringView scheme, const ColorRoles &roles)
{
    // The lambda's argument is an IniDocument, so this calls the other overload and does not
    // recurse.
    return colors.update([&](IniDocument &d) { writeColorScheme(d, scheme, roles); });
}

} // namespace kivo
