// InterfaceFonts: the bundled Vera fonts, registered for the style sheets' font family.
#pragma once

// Registers ":/fonts/Vera.ttf" and ":/fonts/VeraBd.ttf" with the application and maps
// the family the style sheets name ('Segoe UI', absent on Linux) onto Vera, so text
// measures and looks the same on every machine. Needs the application object; false
// when a font could not be registered. Calling it again does nothing more.
bool loadInterfaceFonts();
