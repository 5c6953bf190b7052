import Paper from '@mui/material/Paper';
import { useEffect, useRef, useState, type KeyboardEvent, type ReactNode } from 'react';
import { createPortal } from 'react-dom';

const SLIDE_MS = 225;
const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]), [tabindex]:not([tabindex="-1"])';

// Keeps Tab and Shift+Tab cycling inside the panel, as the page behind is not usable meanwhile.
function trapTab(event: KeyboardEvent<HTMLDivElement>, panel: HTMLElement | null) {
  if (event.key !== 'Tab' || !panel) return;
  const stops = [...panel.querySelectorAll<HTMLElement>(FOCUSABLE)];
  if (stops.length === 0) {
    event.preventDefault();
    return;
  }
  const first = stops[0];
  const last = stops[stops.length - 1];
  const active = document.activeElement;
  if (event.shiftKey && (active === first || active === panel)) {
    event.preventDefault();
    last.focus();
  } else if (!event.shiftKey && active === last) {
    event.preventDefault();
    first.focus();
  }
}

/**
 * A modal panel that slides in from the left edge over a shade, like the kit's temporary
 * drawer: a click on the shade or Escape asks to close it; while open the page behind does not
 * scroll and the focus moves into the panel, stays there under Tab, and returns where it was on
 * close. Built here because
 * the kit's drawer brings its whole modal machinery into the bundle.
 */
export function SideDrawer({
  open,
  onClose,
  width,
  children,
}: {
  open: boolean;
  onClose: () => void;
  width: number;
  children: ReactNode;
}) {
  // Stays in the document until the slide-out has finished.
  const [mounted, setMounted] = useState(open);
  const [shown, setShown] = useState(false);
  const panel = useRef<HTMLDivElement>(null);
  if (open && !mounted) setMounted(true);

  useEffect(() => {
    if (!open) {
      setShown(false);
      const timer = setTimeout(() => setMounted(false), SLIDE_MS);
      return () => clearTimeout(timer);
    }
    const frame = requestAnimationFrame(() => setShown(true));
    const before = document.activeElement as HTMLElement | null;
    const overflow = document.body.style.overflow;
    document.body.style.overflow = 'hidden';
    panel.current?.focus();
    return () => {
      cancelAnimationFrame(frame);
      document.body.style.overflow = overflow;
      before?.focus?.();
    };
  }, [open]);

  if (!mounted) return null;
  const transition = `${SLIDE_MS}ms cubic-bezier(0, 0, 0.2, 1)`;
  return createPortal(
    <div
      role="presentation"
      style={{ position: 'fixed', inset: 0, zIndex: 1200 }}
      onKeyDown={(event) => {
        if (event.key === 'Escape') {
          event.stopPropagation();
          onClose();
        }
        trapTab(event, panel.current);
      }}
    >
      <div
        aria-hidden
        onClick={onClose}
        style={{
          position: 'fixed',
          inset: 0,
          backgroundColor: 'rgba(0, 0, 0, 0.5)',
          opacity: shown ? 1 : 0,
          transition: `opacity ${transition}`,
        }}
      />
      <Paper
        ref={panel}
        role="dialog"
        aria-modal="true"
        tabIndex={-1}
        elevation={16}
        square
        sx={{
          position: 'fixed',
          top: 0,
          left: 0,
          height: '100%',
          width,
          boxSizing: 'border-box',
          overflowY: 'auto',
          outline: 0,
          transform: shown ? 'none' : 'translateX(-100%)',
          transition: `transform ${transition}`,
        }}
      >
        {children}
      </Paper>
    </div>,
    document.body,
  );
}
