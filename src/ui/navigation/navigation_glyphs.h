#pragma once
// Glyphs of the line-icon font that the navigation frame draws (the font's own code points).
namespace kestrun::nav_glyph {

inline constexpr char32_t home = 0xE0F5;
inline constexpr char32_t compass = 0xE09B;
inline constexpr char32_t sessions = 0xE038;  // activity
inline constexpr char32_t sleep = 0xE11E;     // moon
inline constexpr char32_t metrics = 0xE2A5;   // chart-line
inline constexpr char32_t routes = 0xE53E;
inline constexpr char32_t planning = 0xE063;  // calendar
inline constexpr char32_t integrations = 0xE37F;  // plug
inline constexpr char32_t settings = 0xE154;
inline constexpr char32_t general = 0xE29A;  // sliders-horizontal
inline constexpr char32_t ai = 0xE412;       // sparkles
inline constexpr char32_t calculator = 0xE1BC;
inline constexpr char32_t tags = 0xE35C;
inline constexpr char32_t code = 0xE0C3;  // file-code
inline constexpr char32_t bot = 0xE1BB;
inline constexpr char32_t panelCollapse = 0xE21C;
inline constexpr char32_t panelExpand = 0xE21D;
inline constexpr char32_t command = 0xE09A;
inline constexpr char32_t sun = 0xE178;
inline constexpr char32_t moon = 0xE11E;
inline constexpr char32_t help = 0xE082;  // circle-help
inline constexpr char32_t refresh = 0xE145;       // refresh-cw
inline constexpr char32_t rangeRefresh = 0xE636;  // calendar-sync
inline constexpr char32_t dashboard = 0xE1C1;     // layout-dashboard
inline constexpr char32_t plus = 0xE13D;
inline constexpr char32_t pencil = 0xE1F9;
inline constexpr char32_t trash = 0xE18D;
inline constexpr char32_t upload = 0xE19E;
inline constexpr char32_t download = 0xE0B2;
inline constexpr char32_t fileUp = 0xE32A;
inline constexpr char32_t trophy = 0xE373;
inline constexpr char32_t user = 0xE19F;
inline constexpr char32_t logIn = 0xE10D;
inline constexpr char32_t logOut = 0xE10E;
inline constexpr char32_t chevronRight = 0xE06F;
inline constexpr char32_t close = 0xE1B2;
inline constexpr char32_t addWidget = 0xE0FF;      // layout-grid
inline constexpr char32_t newChat = 0xE40C;        // message-square-plus
inline constexpr char32_t layoutPanel = 0xE471;    // layout-panel-top
inline constexpr char32_t search = 0xE151;
inline constexpr char32_t bed = 0xE2C1;
inline constexpr char32_t trendingUp = 0xE191;
inline constexpr char32_t sparkles = 0xE412;

}  // namespace kestrun::nav_glyph
