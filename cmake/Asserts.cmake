# What a broken QV_ASSERT (a caller's programming mistake) does: abort, in every build but
# those made for players (Release, MinSizeRel), where it logs one error line and the caller
# recovers. QV_ASSERTS=ON or OFF overrides the build type's choice.
set(QV_ASSERTS AUTO CACHE STRING "Abort on a broken QV_ASSERT: AUTO (all but Release and MinSizeRel), ON or OFF")
set_property(CACHE QV_ASSERTS PROPERTY STRINGS AUTO ON OFF)
if(QV_ASSERTS STREQUAL "AUTO")
  add_compile_definitions($<IF:$<CONFIG:Release,MinSizeRel>,QV_ASSERTS_ABORT=0,QV_ASSERTS_ABORT=1>)
elseif(QV_ASSERTS)
  add_compile_definitions(QV_ASSERTS_ABORT=1)
else()
  add_compile_definitions(QV_ASSERTS_ABORT=0)
endif()
