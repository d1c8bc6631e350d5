# Writes the checksum of a precompiled header beside it (GCH.sum), which ccache hashes instead of the header
# itself: hashing a header of some 200 MB for every compile would cost more than the cache saves.
# Usage: cmake -DGCH=<file> -P PchChecksum.cmake
file(MD5 "${GCH}" checksum)
file(WRITE "${GCH}.sum" "${checksum}\n")
