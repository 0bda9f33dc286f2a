// Preloaded into what runs under the tests' X server in the address build: a library that a
// program closes stays mapped until the program ends (it is pinned with RTLD_NODELETE, then
// closed). SDL unloads the GL driver at quit; kept mapped, the driver's own allocations that the
// leak checker reports at exit still name their module, which a suppression can then match.
#include <dlfcn.h>
#include <link.h>

extern "C" int dlclose(void* handle) {
    static auto const real = reinterpret_cast<int (*)(void*)>(dlsym(RTLD_NEXT, "dlclose"));
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name && map->l_name[0])
        dlopen(map->l_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    return real ? real(handle) : 0;
}
