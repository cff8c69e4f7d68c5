# Links each layer alone and whole (every object of it, used or not) with nothing but the layers
# it declares below it. In the program, a call from a lower layer into an upper one may still be
# satisfied by an object that something else pulled in; here it is not.
foreach(layer IN ITEMS platform player desktop channels ui app)
    add_executable(layer_check_${layer} ${CMAKE_CURRENT_LIST_DIR}/layer_check_main.cpp)
    target_link_libraries(layer_check_${layer}
                          PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,vevedovodo_${layer}>")
endforeach()
