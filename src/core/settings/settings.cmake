# The keychain behind SecretStore. Its plain-text fallback stays off: secrets never land in a file.
find_package(Qt6Keychain REQUIRED)
target_link_libraries(${KESTRUN_TARGET} PUBLIC Qt6Keychain::Qt6Keychain)
