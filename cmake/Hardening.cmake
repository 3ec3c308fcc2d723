# Debian's hardening flags (what dpkg-buildflags gives with DEB_BUILD_MAINT_OPTIONS=hardening=+all)
# for everything built in this tree: fortified libc calls, stack protector, stack clash
# protection, control-flow protection, format checks, a read-only relocation table bound at
# start-up, and position-independent executables. The sanitizer, tsan and fuzz builds leave it
# off: they look for faults rather than guard against them, and fortified calls hide accesses
# from AddressSanitizer.
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
include(CheckPIESupported)

check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)  # with CMP0083 NEW: -fPIE, and -pie on executables

# Fortification needs optimisation; a toolchain that defines _FORTIFY_SOURCE itself is overridden.
add_compile_options($<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE> $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>
                    -fstack-protector-strong -fstack-clash-protection -Wformat -Werror=format-security)
# Control-flow protection: CET on x86, branch protection on 64-bit Arm.
check_cxx_compiler_flag(-fcf-protection ZEPHRANE_HAS_CF_PROTECTION)
check_cxx_compiler_flag(-mbranch-protection=standard ZEPHRANE_HAS_BRANCH_PROTECTION)
if(ZEPHRANE_HAS_CF_PROTECTION)
  add_compile_options(-fcf-protection)
  # Debian 12's start files (Scrt1.o, crti.o) carry no CET marking, so the linker would leave
  # it off the program although all of the program's own code is built for it. The loader turns
  # the protection on only when every object it loads, libc included, is marked.
  check_linker_flag(CXX LINKER:-z,ibt,-z,shstk ZEPHRANE_HAS_CET_MARKING)
  if(ZEPHRANE_HAS_CET_MARKING)
    add_link_options(LINKER:-z,ibt,-z,shstk)
  endif()
elseif(ZEPHRANE_HAS_BRANCH_PROTECTION)
  add_compile_options(-mbranch-protection=standard)
endif()
add_link_options(LINKER:-z,relro LINKER:-z,now)
