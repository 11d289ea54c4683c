target_sources(brindlewick_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SelectionCommands.h
  ${CMAKE_CURRENT_LIST_DIR}/SelectionCommands.cpp
)
