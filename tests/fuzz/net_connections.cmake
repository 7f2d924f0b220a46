# Fuzz target of the network's connections: raw peers, a host session and client sessions over loopback, driven by a
# script of connects, bytes, closes, polls, lines, leaves and clock steps.
zr_fuzz(net_connections SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_net_connections.cpp LIBS net)
