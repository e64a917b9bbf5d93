// The body of the DLLs that link one layer whole (base, common and each
// engine layer): the layer's objects bring everything; this file only gives
// the DLL a unit.
namespace ex {
void layerLinkCheck() {}
}  // namespace ex
