// Placeholder for a layer with no sources yet.
