import Drawer from '@mui/material/Drawer';
import type { ReactNode } from 'react';

/**
 * A modal panel at the left edge over a shade: the kit's temporary drawer, which hides the page
 * behind it from assistive technology, keeps the focus inside (whatever moves it), locks the
 * page's scrolling without shifting it by the scrollbar's width, and gives the focus back on
 * close. A click on the shade or Escape asks to close it.
 */
export function SideDrawer({
  open,
  onClose,
  width,
  label,
  children,
}: {
  open: boolean;
  onClose: () => void;
  width: number;
  /** The panel's accessible name. */
  label: string;
  children: ReactNode;
}) {
  return (
    <Drawer
      anchor="left"
      open={open}
      onClose={onClose}
      slotProps={{
        paper: {
          role: 'dialog',
          'aria-modal': true,
          'aria-label': label,
          sx: { width, boxSizing: 'border-box' },
        },
      }}
    >
      {children}
    </Drawer>
  );
}
