#pragma once
#include <string>

namespace engine {

// Facts about the device the app runs on; tests and the window may set them.
struct Device {
    std::string model = "Desktop";
    std::string operatingSystem = "Linux";
    std::string uniqueIdentifier;  // stable per app instance
    int screenWidth = 1280;
    int screenHeight = 720;
    float dpi = 96;
    std::string clipboard;
    bool internetReachable = true;
    std::string appVersion = "1.0";
    // Facts the diagnostics report (the window fills in what it learns of the machine).
    std::string deviceName = "localhost";
    std::string deviceType = "Desktop";
    std::string processorType;
    int systemMemorySize = 0;  // MB
    int graphicsDeviceID = 0;
    std::string graphicsDeviceType = "OpenGLCore";  // the graphics API in use
    std::string graphicsDeviceName;
    int graphicsMemorySize = 0;  // MB
    std::string qualityLevel = "High";
};

}  // namespace engine
