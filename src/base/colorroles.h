#pragma once

#include <QString>
#include <QStringView>

#include <array>

// The 22 colour roles of a colour scheme. Each role holds an index into the 16-colour IRC
// palette; a producer writes a role colour into a line as 0x03 followed by the decimal index.
// Schemes live in colors.ini, one section per scheme, one key per role (the key names are
// the role names below).
namespace kivo {

class IniDocument;
class IniFile;

// In this order; the values index ColorRoles.
enum ColorRole : int {
    cAction,
    cNotice,
    cJoin,
    cPart,
    cKick,
    cOwnMsg,
    cMsg,
    cNick,
    cMode,
    cQuit,
    cNickList,
    cListBack,
    cWinBack,
    cOpNick,
    cVoNick,
    cHopNick,
    cEdit,
    cEditBack,
    cTopic,
    cOwnNick,
    cOthNick,
    cTimeStmp,
};

inline constexpr int colorRoleCount = 22;
inline constexpr int paletteSize = 16;

// Palette index of every role, indexed by ColorRole. Every value is within 0..15 when it
// comes from the functions below.
using ColorRoles = std::array<int, colorRoleCount>;

// The scheme that holds exactly the defaults.
inline constexpr QStringView defaultColorSchemeName = u"Default Kivo Colors";

// INI key of a role ("cAction" ... "cTimeStmp").
QString colorRoleKey(ColorRole role);
// The role whose key equals `key` (letter case ignored), or -1.
int colorRoleFromKey(QStringView key);
int defaultColorIndex(ColorRole role);
ColorRoles defaultColorRoles();

// Reads one scheme (section `scheme`) of colors.ini. A missing section or key gives that
// role's default, and so does a value that is not an integer within 0..15: a role never
// holds an index outside the palette.
ColorRoles readColorScheme(const IniDocument &colors, QStringView scheme);

// Writes the 22 keys of one scheme (values outside 0..15 are written as the role default).
void writeColorScheme(IniDocument &colors, QStringView scheme, const ColorRoles &roles);
// The same straight into the file, in one replacement; false when the file could not be written.
bool writeColorScheme(IniFile &colors, QStringView scheme, const ColorRoles &roles);

} // namespace kivo
