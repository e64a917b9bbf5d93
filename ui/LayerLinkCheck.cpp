// The body of the DLLs that link one engine layer whole (ui/CMakeLists.txt):
// the layer's objects bring everything; this file only gives the DLL a unit.
namespace ex {
void layerLinkCheck() {}
}  // namespace ex
