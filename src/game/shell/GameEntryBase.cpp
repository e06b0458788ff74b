// placeholder, replaced by the registry
