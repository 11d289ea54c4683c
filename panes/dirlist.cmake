target_sources(brindlewick_app PRIVATE
)
