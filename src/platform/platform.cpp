// Anchors the platform library; the pieces live in headless/, storage/ and the platform folders.
namespace qt {
void PlatformLibraryAnchor() {}
}  // namespace qt
