import AppBar from '@mui/material/AppBar';
import Button from '@mui/material/Button';
import IconButton from '@mui/material/IconButton';
import Toolbar from '@mui/material/Toolbar';
import type { ReactNode } from 'react';
import iconUrl from '../assets/oracle.svg';
import { useNavigate } from '../app/router';

/** A text button of the bar: its label and the address it pushes. */
export type BarLink = readonly [label: string, address: string];

/**
 * The sticky top bar of the detail and reverse lookup views: the app icon leading home, the
 * view's own field (`children`), then the view's text buttons.
 */
export function TopBar({
  links,
  menuAtStartEdge = false,
  children,
}: {
  links: ReadonlyArray<BarLink>;
  menuAtStartEdge?: boolean;
  children: ReactNode;
}) {
  const navigate = useNavigate();
  return (
    <AppBar position="sticky" color="default">
      <Toolbar>
        <IconButton
          size="small"
          edge={menuAtStartEdge ? 'start' : false}
          color="inherit"
          aria-label="menu"
          sx={{ m: '8px', mr: '24px' }}
          onClick={() => navigate('/home')}
        >
          <img src={iconUrl} alt="" style={{ height: 54 }} />
        </IconButton>
        {children}
        {links.map(([label, address]) => (
          <Button key={address} color="inherit" onClick={() => navigate(address)}>
            {label}
          </Button>
        ))}
      </Toolbar>
    </AppBar>
  );
}
