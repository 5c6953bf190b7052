import { useState } from 'react';

/**
 * Whether an image failed to load, and the handler that records it. A failed remote picture is
 * hidden rather than removed, so the engine draws no broken-image mark and nothing moves.
 */
export function useImageFailed(): [boolean, () => void] {
  const [failed, setFailed] = useState(false);
  return [failed, () => setFailed(true)];
}
