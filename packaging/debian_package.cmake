# The Debian package, built by `cpack -G DEB` from what the install rules put under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_VERBATIM_VARIABLES ON)  # the description holds quotes
set(CPACK_PACKAGE_NAME lavalamp)
set(CPACK_PACKAGE_VERSION ${upstream_version})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${debian_revision})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # lavalamp_VERSION-REVISION_ARCH.deb
set(CPACK_PACKAGE_CONTACT ${LAVALAMP_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${LAVALAMP_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Dependencies worked out from the binaries by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# lavalamp-saver is a hack for xscreensaver, which the rest of the package does without.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS xscreensaver)
# Debian ships stripped binaries; directories 0755 whatever the builder's umask.
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "lava lamp simulation on an emulated VGA, a DOS demo rebuilt")
# The synopsis, then the extended description (CPack puts the one before the other).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A faithful rebuild of the DOS-era VGA demonstration \"Attempt at a Lava Lamp
Simulation\". It asks for a number of points and a bandwidth, paints a
320x200 picture in shades of red from the sines and cosines of every pixel's
distances to the points, then rotates the palette so that the red bands flow
like a lava lamp until a key is pressed.

The program runs on a small emulated PC (VGA DAC, video memory, CRT timing,
video BIOS, keyboard, DOS console) and is shown in an SDL2 window or in the
terminal. lavalamp-capture makes PNG and GIF pictures of it without a display,
and lavalamp-saver shows it as a screen saver hack for xscreensaver.")
include(CPack)
