# The single-instance socket (plain POSIX sockets, no Qt).
add_library(platform_instance STATIC ${CMAKE_CURRENT_LIST_DIR}/instance_socket.cpp)
target_include_directories(platform_instance PUBLIC ${CMAKE_SOURCE_DIR})
