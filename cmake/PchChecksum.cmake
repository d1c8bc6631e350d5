# Writes the checksum of a precompiled header beside it (PCH.sum), which ccache hashes instead of the header
# itself: hashing a header of some 200 MB for every compile would cost more than the cache saves.
# Usage: cmake -DPCH=<file> -P PchChecksum.cmake
file(MD5 "${PCH}" checksum)
file(WRITE "${PCH}.sum" "${checksum}\n")
