// The page's two pictures, drawn at build time by tools/fonts/build.py and served with the page
// from the app origin.
export const BACKGROUND_IMAGE_URL = '/images/background.jpg';
export const NOT_FOUND_IMAGE_URL = '/images/not-found.png';
/** Width to height of the not-found picture (600 × 600). */
export const NOT_FOUND_IMAGE_RATIO = '1 / 1';
