# Read by cpack when it packs: every file in the package gets the release's
# time stamp, worked out then, as the build does for the Windows files.
include(${CPACK_FIBRE_SOURCE_DIR}/cmake/release.cmake)
fibre_source_date_epoch(epoch)
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
