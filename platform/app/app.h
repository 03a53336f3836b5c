#pragma once
// The application around the engine: data and settings locations, screen facts, quitting,
// opening addresses, and the modules that start when the data directory is known.
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// A platform facility with process-level state (the store, the services, the audio device...).
// Modules start after the engine and data directory exist and stop before either goes; the
// scenario runner's `fresh` and `restart` stop and start them around wiping or relaunching.
class AppModule {
 public:
  virtual ~AppModule() = default;
  virtual const char* name() const = 0;
  virtual void start() {}
  virtual void stop() {}
};

struct Screen {
  int width = 1920;
  int height = 1080;
  float dpi = 480;
};

class App {
 public:
  static const std::string& dataDir();
  static void setDataDir(std::string dir);  // created when missing
  static bool headless();
  static void setHeadless(bool on);

  static Screen screen();
  static void setScreen(Screen s);

  // 60 unless a scene asks for another rate.
  static int targetFrameRate();
  static void setTargetFrameRate(int fps);

  static void quit();
  static bool quitRequested();
  static void clearQuit();

  // Opens http/https addresses in the system browser (headless: logs only); anything else is
  // refused with a log line. Returns whether it was opened (or would have been, headless).
  static bool openAddress(std::string_view url);
  static const std::string& lastOpenedAddress();
  // The windowed front installs the real opener.
  static void setAddressOpener(std::function<bool(const std::string&)> opener);

  // Modules: started in registration order, stopped in reverse.
  static void addModule(AppModule* m);
  static void startModules();
  static void stopModules();
};

}  // namespace platform
