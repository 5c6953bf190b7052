// Pictures the page loads from the network at run time. When they cannot be reached the page
// still looks right: the background is only a faint layer, and the not-found card keeps its
// blue picture half at the picture's size.
const IMAGE_HOST = 'https://static.yanhai.app/images';

export const BACKGROUND_IMAGE_URL = `${IMAGE_HOST}/background.jpg`;
export const NOT_FOUND_IMAGE_URL = `${IMAGE_HOST}/404.png`;
/** Width to height of the 404 picture (600 × 600). */
export const NOT_FOUND_IMAGE_RATIO = '1 / 1';
